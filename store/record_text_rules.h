// The rules a record's texts obey in the store, whether they were typed into
// a cell or read from an imported file: one place that shapes them, so that
// a record reads the same whichever way it came in.
#pragma once

#include "store/secret_buffers.h"

#include <cstddef>
#include <string_view>

// The fields, numbered as the list's columns.
constexpr int kRecordNameField = 0;
constexpr int kRecordUserNameField = 1;
constexpr int kRecordPasswordField = 2;

// The most UTF-16 code units a record text may hold: what a cell editor takes.
constexpr std::size_t kMaxRecordTextUnits = 1000;

// Where a text comes from: typed passwords are trimmed as all typed text is;
// a password read from a file is the site's, byte for byte.
enum class RecordTextOrigin { kTyped, kImported };

// One field's text (UTF-8) as the store takes it, into shaped (emptied
// first): a name or user name on one line (each line break, CR, LF or CR LF,
// one space) and trimmed; a typed password trimmed; an imported password
// exactly as it was read.
void ShapeRecordText(int field, RecordTextOrigin origin, std::string_view text, SecretBytes* shaped);

// Whether a text keeps within kMaxRecordTextUnits UTF-16 code units.
bool FitsRecordCell(std::string_view text);

// Text without the white space at its start and end: U+0009 to U+000D,
// U+0020, and the spaces above U+00FF (U+3000 among them), as the windows trim.
std::string_view TrimWhiteSpace(std::string_view text);

// Whether any character of the text is a control character below U+0021 or
// white space as TrimWhiteSpace takes it.
bool HoldsWhiteSpace(std::string_view text);
