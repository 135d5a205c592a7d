// CTeach: the coach. It judges a finished lesson against the user's goals
// (a verdict 0 to 3 and a feedback text made of content set 9008's remarks
// and sentence patterns), finds the syllabus position whose keys the user
// typed worst in the last lesson, and picks the letters that need more
// practice from the cumulative analysis. The end of a lesson, and the
// progress record when it prepares a lesson or judges a proficiency builder,
// make one for the user's statistics and the document and let it go; the
// lesson window may keep the last one to show its numbers. Made only through
// Create; nothing of it is stored.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"

class CTutorDocument;
class CUserStats;

class CTeach : public std::enable_shared_from_this<CTeach> {
    struct Token {
        explicit Token() = default;
    };

public:
    // The coaching phrases.
    static constexpr int kPhraseSet = 9008;
    // The letters GetProblemKeys gives at most, and the one selector in use.
    static constexpr int kMaxProblemKeys = 7;
    static constexpr int kProblemKeySelector = 3;

    // A coach for the statistics and the document (neither owned); its texts
    // are empty and its numbers 0.
    static std::shared_ptr<CTeach> Create(CUserStats* statistics, CTutorDocument* document);
    CTeach(Token, CUserStats* statistics, CTutorDocument* document);

    // Judges a lesson: stores the numbers and the goals of the document's
    // mode, computes the verdict, builds the feedback into `feedback` and
    // returns the verdict. Without a document the verdict is 0 and the
    // feedback empty.
    int Evaluate(TSharedString& feedback, int accuracyPercent, int speed, int adjustedSpeed, int errors);
    // The feedback of the stored numbers: a remark, then the patterns 1 to 5
    // of the phrase set, each formatted with its declared values; a pattern
    // that does not fit them gives nothing.
    TSharedString BuildFeedback(bool proficiencyBuilder);

    // The key group of a character (tutor/key_groups.h).
    static int GetKeyGroup(char c);
    // The key group (syllabus position) of the known key typed worst in the
    // last analysed lesson, with an accuracy above 0 and below 30 percent and
    // a group from 1 to below `limit`; 0 when none, and always in ten-key
    // mode. A tie keeps the earlier key.
    int FindProblemLesson(int16_t limit);
    // At most seven small letters, worst first, weighted by how often they
    // occur in text and how badly they were typed overall; empty for a
    // selector other than 3. With `among`, only letters it holds are chosen
    // (the keys a learner knows: a text practises no other).
    TSharedString GetProblemKeys(int selector, const TSharedString& among = TSharedString());

    int GetErrors() const { return m_errors; }
    int GetSpeed() const { return m_speed; }
    int GetAdjustedSpeed() const { return m_adjustedSpeed; }
    int GetAccuracy() const { return m_accuracy; }
    int GetGoalSpeed() const { return m_goalSpeed; }
    int GetGoalAccuracy() const { return m_goalAccuracy; }
    int GetVerdict() const { return m_verdict; }
    const TSharedString& GetSpeedUnit() const { return m_speedUnit; }
    const TSharedString& GetSpeedName() const { return m_speedName; }

    // The verdict for a score against a target at a teaching pace.
    static int Judge(int64_t target, int64_t score, int pace);

private:
    int Mode() const;
    // The unit that follows a speed: singular after 1.
    const TSharedString& UnitOf(int speed) const { return speed == 1 ? m_speedUnitOne : m_speedUnit; }

    int32_t m_errors = 0;
    int32_t m_speed = 0;
    int32_t m_adjustedSpeed = 0;
    int32_t m_accuracy = 0;
    int32_t m_goalSpeed = 0;
    int32_t m_goalAccuracy = 0;
    // The unit after any speed but 1, and after 1.
    TSharedString m_speedUnit;
    TSharedString m_speedUnitOne;
    TSharedString m_speedName;
    int32_t m_verdict = 0;
    CUserStats* m_statistics;
    CTutorDocument* m_document;
};
