// CLessonSnapshot: the lesson request from which a lesson record is prepared.
// The progress record keeps two (syllabus lessons, and lessons built from a
// text or made current) and fills them: the syllabus lesson reader first
// (CLessonInfo::FillRequest), then the coach's key group and the
// normalising rules. A plain value that owns nothing; Clear sets every field
// to zero.
#pragma once

#include <array>
#include <cstdint>

struct CLessonSnapshot {
    static constexpr int kTitleSize = 48;
    static constexpr int kKeyGroupSize = 7;
    static constexpr int kSourceLineSize = 128;
    static constexpr int kSettingCount = 16;
    static constexpr int kFlagCount = 25;

    void Clear() { *this = CLessonSnapshot(); }

    int32_t m_mode = 0;                      // 0 standard keyboard, 1 ten-key pad
    std::array<char, kTitleSize> m_title{};  // zero-ended; nothing reads it
    int32_t m_lessonType = 0;
    int32_t m_maxTime = 0;      // seconds
    int32_t m_unusedLimit = 0;  // nothing reads it
    int16_t m_maxErrors = 0;
    int32_t m_textLength = 0;                 // characters (ten-key), else 5 x words
    std::array<int32_t, 2> m_unusedCounts{};  // nothing reads them
    int32_t m_contentKind = 0;
    uint32_t m_contentSource = 0;  // 0x1000 marks a source number; bit 0x2000 is read
    int16_t m_speedGoal = 0;
    int16_t m_accuracyGoal = 0;
    std::array<int32_t, kSettingCount> m_settings{};   // the lesson settings
    std::array<int32_t, kFlagCount> m_flags{};         // the lesson flags
    std::array<char, kKeyGroupSize> m_keyGroup{};      // the coach's problem keys; zero-ended when shorter
    std::array<int32_t, 6> m_unusedValues{};           // nothing reads them
    int32_t m_newKey = 0;                              // the key that flag 11 introduces
    std::array<char, kSourceLineSize> m_sourceLine{};  // always empty
    uint8_t m_fromSyllabus = 0;                        // the text comes from the syllabus definition
    uint8_t m_advancedQuiz = 0;
};
