// Whether a password typed again (before an export) is the login password
// of the vault the store has open. The store's key is never handed out: a
// second connection, keyed with the typed password, reads the marker row.
#pragma once

#include <string>

enum class PasswordCheck {
  kOpens,       // the marker reads back under the password's key
  kWrong,       // it does not: another password
  kUnreadable,  // the file could not be read just now (busy past the wait, an I/O error): untested
};

// Checks password (UTF-8 bytes, as the store's key is made from them)
// against the vault the store's connection has open; marker is the marker
// row's text (UTF-8). The connection opened for it is read-only and closed
// before it returns.
PasswordCheck CheckStorePassword(const std::string& password, const std::string& marker);
