// The checker of keyboard files: a layout file and its hands file, read as
// the keyboard reads them (LoadLayout, LoadHands), held against the key
// table of the keyboard they draw. Each problem names the file, the key or
// pose and the rule it breaks.
//
// The rules (the US layout of the key tables):
//   - a printable key's id is its character without shift (a letter in lower
//     case): the table's entry of the id has no shift bit; where the table
//     types the key's shifted character with a shift key, id2 is that
//     character, and its entry is the id's plus the shift bit;
//   - Space is 32, Enter 13 with 10 as its second code (lesson texts end
//     lines with a line feed), Tab 9 and Backspace 8; no other control code;
//     only printable keys and Enter carry a second code; the numeric keypad
//     has a second key of code 32 lying on Enter (ten-key texts type spaces
//     with Enter);
//   - "left_shift" is -100 and "right_shift" -101; every other key has an
//     id of its own from 132 to 255 (the key report shows an id's low byte as
//     a character); no code twice (a replaced key is not drawn);
//   - x grows with the table's column within a row, y with the row at each
//     column;
//   - the hands file has a pose for every character key (Enter's under 10)
//     and the rest pose -10; besides a keyboard with shift keys has the
//     poses -100 and -101, the pictures "lleftshift" and "rrightshift", and
//     in each character's pose the hand the table names types while the
//     other one rests ("lrest", "rrest" after the picture name's first
//     character), so that a shifted character moves the resting hand to the
//     shift key shown pressed;
//   - with coverage: every character of the table has a key, by its id, its
//     id2, or as a capital on its lower-case letter's key.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/xml_node.h"
#include "render/texture.h"
#include "screens/lesson/keyboard/key_rows.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "tutor/key_tables.h"
#include "tutor/user_profile.h"

namespace keyboard_check {

// The rules, as the problems quote them.
inline constexpr const char* kUnshiftedId = "a printable key's id is its character without shift";
inline constexpr const char* kShiftedId2 = "id2 is the key's character with shift";
inline constexpr const char* kShiftBit = "id2's table entry is id's plus the shift bit";
inline constexpr const char* kSecondCode = "only printable keys and Enter carry a second code";
inline constexpr const char* kEnter = "Enter is 13 with 10 as its second code";
inline constexpr const char* kControl = "control keys are Backspace 8, Tab 9 and Enter 13";
inline constexpr const char* kNotInTable = "the key's character has no place in the key table";
inline constexpr const char* kSpaceOnEnter = "the keypad's space key lies on Enter";
inline constexpr const char* kShiftKeys = "left_shift is -100 and right_shift -101";
inline constexpr const char* kNoId = "every key has an id";
inline constexpr const char* kOtherId = "other keys have an id from 132 to 255";
inline constexpr const char* kTwice = "no code twice";
inline constexpr const char* kColumns = "x grows with the column within a row";
inline constexpr const char* kRows = "y grows with the row at each column";
inline constexpr const char* kPose = "every character key has a pose (Enter under 10)";
inline constexpr const char* kReservedPoses = "the poses -10, -100 and -101 exist";
inline constexpr const char* kTypingHand = "the hand the table names types";
inline constexpr const char* kRestingHand = "the other hand rests";
inline constexpr const char* kShiftPictures = "the pictures lleftshift and rrightshift exist";
inline constexpr const char* kCoverage = "every character of the table has a key";

// A keyboard's two files and the table they follow.
struct KeyboardFiles {
    std::string layout;
    std::string hands;
    const CKeyTable* table = nullptr;
    // The ten-key pad: no shift keys and no rule of hands.
    bool numeric = false;
};

// The standard keyboard's table the document uses: it picks it by the
// keyboard style before any user logs in, that is by a new profile's style.
inline const CKeyTable& StandardTable()
{
    const CUserProfile profile;
    return profile.GetKeyboardStyle() == 1 ? GetStyle1KeyTable() : GetOtherStylesKeyTable();
}

// The ergonomic keyboard's: the standard table with "6" and "^" typed by the
// left hand.
inline const CKeyTable& ErgonomicTable()
{
    static const CKeyTable table = [] {
        CKeyTable t = StandardTable();
        t['6'].bits &= ~CKeyEntry::kRightHand;
        t['^'].bits &= ~CKeyEntry::kRightHand;
        return t;
    }();
    return table;
}

inline std::string CodeText(int32_t code)
{
    std::string text = std::to_string(code);
    if (code > 32 && code < 127)
        text += std::string(" '") + static_cast<char>(code) + "'";
    return text;
}

class KeyboardChecker {
public:
    explicit KeyboardChecker(const KeyboardFiles& files) : m_files(files), m_table(*files.table) { }

    std::vector<std::string> Check(bool coverage)
    {
        m_keyboard.LoadLayout(m_files.layout.c_str());
        for (const auto& [code, key] : m_keyboard.GetKeys()) {
            if (code == key->id)
                CheckKey(*key);
        }
        CheckCodesOnce();
        CheckPositions();
        m_keyboard.LoadHands(m_files.hands.c_str());
        CheckHands();
        if (coverage)
            CheckCoverage();
        return m_problems;
    }

private:
    // Codes of keys that type a character: Backspace, Tab, Enter and the
    // printable characters with the space.
    static bool IsCharacterCode(int32_t code)
    {
        return code == 8 || code == 9 || code == 13 || (code >= 32 && code < 127);
    }

    const CKeyEntry& Entry(int32_t code) const { return LookupKey(m_table, code); }

    void Fail(const std::string& file, const std::string& what, const char* rule, const std::string& detail = "")
    {
        m_problems.push_back(file + ": " + what + ": " + rule + (detail.empty() ? "" : " (" + detail + ")"));
    }
    void FailKey(const BKeyboardKey& key, const char* rule, const std::string& detail = "")
    {
        Fail(m_files.layout, "key \"" + std::string(key.name.CStr()) + "\" (id " + CodeText(key.id) + ")", rule,
             detail);
    }

    void CheckKey(const BKeyboardKey& key)
    {
        const int32_t id = key.id;
        if (key.isLeftShift || key.isRightShift || id == BKeyboardBase::kLeftShiftPose ||
            id == BKeyboardBase::kRightShiftPose) {
            const bool right = (key.isLeftShift && id == -100) || (key.isRightShift && id == -101);
            if (!right)
                FailKey(key, kShiftKeys);
            if (key.id2 > 0)
                FailKey(key, kSecondCode);
            return;
        }
        if (id == -1) {
            FailKey(key, kNoId);
            return;
        }
        if (id == 10) {
            FailKey(key, kEnter);
            return;
        }
        if (id > 0 && id < 32 && id != 8 && id != 9 && id != 13) {
            FailKey(key, kControl);
            return;
        }
        if (!IsCharacterCode(id)) {
            if (id < 132 || id > 255)
                FailKey(key, kOtherId);
            if (key.id2 > 0)
                FailKey(key, kSecondCode);
            return;
        }
        if (Entry(id).bits == 0) {
            if (!(m_files.numeric && id == 32))
                FailKey(key, kNotInTable);
        } else if (Entry(id).IsShifted()) {
            FailKey(key, kUnshiftedId);
        }
        if (id == 13) {
            if (key.id2 != 10)
                FailKey(key, kEnter);
            return;
        }
        const char shifted = BKeyboardBase::ToShiftedChar(static_cast<char>(id));
        const int32_t shiftedCode = static_cast<unsigned char>(shifted);
        const bool tableShifts = shiftedCode != id && Entry(shiftedCode).IsShifted();
        if (key.id2 > 0) {
            if (id < 33 || shiftedCode == id)
                FailKey(key, kSecondCode);
            else if (key.id2 != shiftedCode)
                FailKey(key, kShiftedId2, "id2 " + CodeText(key.id2) + ", not " + CodeText(shiftedCode));
            else if (Entry(key.id2).bits != Entry(id).bits + CKeyEntry::kShift)
                FailKey(key, kShiftBit);
        } else if (tableShifts) {
            FailKey(key, kShiftedId2, "none given for " + CodeText(shiftedCode));
        }
    }

    // Every key element as the file has it: a code used by two keys leaves
    // one of them out of the table, so the file itself is read here.
    void CheckCodesOnce()
    {
        TXmlNode document;
        document.ParseFile(m_files.layout.c_str());
        std::map<int32_t, std::string> seen;
        TSharedString name;
        TXmlNode* keyboard = nullptr;
        document.ResetChildIterator();
        while (document.NextChild(name, keyboard)) {
            if (name != "keyboard")
                continue;
            TXmlNode* key = nullptr;
            keyboard->ResetChildIterator();
            while (keyboard->NextChild(name, key)) {
                if (name != "key")
                    continue;
                const TXmlNode* keyName = key->FindChild("name");
                const TXmlNode* id = key->FindChild("id");
                const TXmlNode* id2 = key->FindChild("id2");
                const std::string label = keyName ? keyName->GetText().CStr() : "";
                std::vector<int32_t> codes = {id ? id->GetText().ToInt() : -1};
                if (id2 && id2->GetText().ToInt() > 0 && id2->GetText().ToInt() != codes[0])
                    codes.push_back(id2->GetText().ToInt());
                for (int32_t code : codes) {
                    const auto [at, added] = seen.emplace(code, label);
                    if (!added)
                        Fail(m_files.layout, "keys \"" + at->second + "\" and \"" + label + "\"", kTwice,
                             "code " + CodeText(code));
                }
            }
        }
    }

    void CheckPositions()
    {
        std::vector<const BKeyboardKey*> placed;
        const BKeyboardKey* enter = nullptr;
        const BKeyboardKey* space = nullptr;
        for (const auto& [code, key] : m_keyboard.GetKeys()) {
            if (code != key->id || !IsCharacterCode(code) || Entry(code).bits == 0) {
                if (code == 32)
                    space = key.get();
                continue;
            }
            placed.push_back(key.get());
            if (code == 13)
                enter = key.get();
        }
        for (const BKeyboardKey* a : placed) {
            for (const BKeyboardKey* b : placed) {
                const CKeyEntry& ea = Entry(a->id);
                const CKeyEntry& eb = Entry(b->id);
                const std::string pair = "\"" + std::string(a->name.CStr()) + "\" and \"" + b->name.CStr() + "\"";
                if (ea.StoredRow() == eb.StoredRow() && ea.StoredColumn() < eb.StoredColumn() && !(a->x < b->x))
                    Fail(m_files.layout, "keys " + pair, kColumns);
                if (ea.StoredColumn() == eb.StoredColumn() && ea.StoredRow() < eb.StoredRow() && !(a->y < b->y))
                    Fail(m_files.layout, "keys " + pair, kRows);
            }
        }
        if (m_files.numeric && space != nullptr && (enter == nullptr || space->x != enter->x || space->y != enter->y))
            FailKey(*space, kSpaceOnEnter);
    }

    void CheckHands()
    {
        const auto& poses = m_keyboard.GetHandPoses();
        std::vector<int32_t> reserved = {BKeyboardBase::kRestPose};
        if (!m_files.numeric) {
            reserved.push_back(BKeyboardBase::kLeftShiftPose);
            reserved.push_back(BKeyboardBase::kRightShiftPose);
            for (const char* picture : {"lleftshift", "rrightshift"}) {
                if (!TTexture::Get(m_keyboard.GetHandImageFolder() + picture))
                    Fail(m_files.hands, "picture " + std::string(picture), kShiftPictures);
            }
        }
        for (int32_t id : reserved) {
            if (poses.count(id) == 0)
                Fail(m_files.hands, "pose " + std::to_string(id), kReservedPoses);
        }
        for (const auto& [code, key] : m_keyboard.GetKeys()) {
            if (code != key->id || !IsCharacterCode(code))
                continue;
            const int32_t poseId = code == 13 ? 10 : code;
            const auto pose = poses.find(poseId);
            if (pose == poses.end()) {
                Fail(m_files.hands, "pose " + CodeText(poseId), kPose, "key \"" + std::string(key->name.CStr()) + "\"");
                continue;
            }
            if (m_files.numeric || Entry(code).bits == 0)
                continue;
            const bool right = Entry(code).IsRightHand();
            const TSharedString& typing = right ? pose->second->rightImagePath : pose->second->leftImagePath;
            const TSharedString& other = right ? pose->second->leftImagePath : pose->second->rightImagePath;
            const char* const typingRest = right ? "rrest" : "lrest";
            const char* const otherRest = right ? "lrest" : "rrest";
            const std::string what = "pose " + CodeText(poseId);
            const std::string hand = right ? "right" : "left";
            if (typing.Find(typingRest, TSharedString::kIgnoreCase, 1) > 0)
                Fail(m_files.hands, what, kTypingHand, hand + " hand, " + typing.CStr());
            if (other.Find(otherRest, TSharedString::kIgnoreCase, 1) <= 0)
                Fail(m_files.hands, what, kRestingHand, other.CStr());
        }
    }

    void CheckCoverage()
    {
        const auto& keys = m_keyboard.GetKeys();
        for (int32_t code = 1; code < 127; ++code) {
            if (Entry(code).bits == 0 || !(IsCharacterCode(code)))
                continue;
            const bool capital = code >= 'A' && code <= 'Z' && keys.count(code + 32) != 0;
            if (keys.count(code) == 0 && !capital)
                Fail(m_files.layout, "character " + CodeText(code), kCoverage);
        }
        if (Entry(13).bits != 0 && keys.count(10) == 0)
            Fail(m_files.layout, "character 10", kCoverage);
    }

    KeyboardFiles m_files;
    const CKeyTable& m_table;
    BKeyboardBase m_keyboard;
    std::vector<std::string> m_problems;
};

inline std::vector<std::string> CheckKeyboard(const KeyboardFiles& files, bool coverage)
{
    return KeyboardChecker(files).Check(coverage);
}

// The keyboards of the mode table, each with the table it follows.
inline std::vector<KeyboardFiles> ModeKeyboards()
{
    std::vector<KeyboardFiles> keyboards;
    for (int32_t mode = 0; mode < BKeyboardBase::kModeCount; ++mode) {
        const BKeyboardBase::ModeInfo& info = BKeyboardBase::GetModeInfo(mode);
        const CKeyTable* table = mode == BKeyboardBase::kModeNumeric     ? &GetTenKeyTable()
                                 : mode == BKeyboardBase::kModeErgonomic ? &ErgonomicTable()
                                                                         : &StandardTable();
        keyboards.push_back({info.layoutFile, info.handsFile, table, mode == BKeyboardBase::kModeNumeric});
    }
    return keyboards;
}

}  // namespace keyboard_check
