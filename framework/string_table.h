// TStringTable: the localized texts of the program, looked up by label.
//
// String files are spreadsheets saved as XML ("Microsoft Excel 2003 XML"), plain
// or packed ("ZXML"). The reader does not parse XML: each "<Row" starts a row,
// whose first "<Data" cell is the label and the next one the text.
//
// Texts may hold place holders between percent signs: %1% to %5% take the
// substitution arguments, %% is one percent sign, and %label% inserts the
// stored text of another label (its own place holders are not replaced).
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "framework/shared_string.h"

class TStringTable {
public:
    static constexpr const char* kMissing = "#####";

    // Empties the table, then reads the file; false when it cannot be opened.
    bool LoadFile(const TSharedString& name);
    // Adds the rows of a file (a later row replaces the text of an earlier
    // one with the same label); false when it cannot be opened.
    bool LoadXml(const TSharedString& name);
    // Adds the rows of a string file held in memory (plain or packed).
    void LoadBytes(const void* data, size_t size);

    // Lookup with five arguments; arguments not given are empty.
    TSharedString GetString(const TSharedString& label, const TSharedString& a1 = TSharedString(),
                            const TSharedString& a2 = TSharedString(), const TSharedString& a3 = TSharedString(),
                            const TSharedString& a4 = TSharedString(),
                            const TSharedString& a5 = TSharedString()) const;

    // The label's text with its place holders filled from `count` arguments,
    // or "#####" (and a line in the log) when the label, an argument or an
    // embedded label is missing.
    TSharedString Lookup(const TSharedString& label, int count, const TSharedString* arguments) const;

    // The labels of a Flash movie's text variables: those beginning with
    // "FLASH_", or, when there is none, those of the form "flash%2d_%2d".
    void GetFlashStrings(std::vector<TSharedString>& labels) const;

    void Clear() { m_strings.clear(); }
    size_t Size() const { return m_strings.size(); }
    // The stored text of a label, place holders untouched; null when absent.
    const TSharedString* Find(const TSharedString& label) const;

private:
    bool Expand(const TSharedString& text, int count, const TSharedString* arguments, TSharedString& result) const;

    std::map<TSharedString, TSharedString> m_strings;
};
