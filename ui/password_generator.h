// Passwords made for the user: kGeneratedPasswordLength characters drawn
// from the platform's cryptographic generator, holding at least one capital,
// one small letter, one digit and one symbol.
#pragma once

constexpr int kGeneratedPasswordLength = 16;

// The characters a generated password is drawn from, one string per class:
// capitals, small letters, digits, symbols. No blank, quote, backslash or
// back-tick, which other programs' fields and scripts tend to take apart.
constexpr const wchar_t* kPasswordClasses[4] = {L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", L"abcdefghijklmnopqrstuvwxyz",
                                                L"0123456789", L"!#$%&()*+-./:;<=>?@[]^_{}~"};

// Writes a new password and its terminating NUL into `password`. Every
// password that holds all four classes is equally likely. False when the
// generator failed; `password` is then empty.
bool GeneratePassword(wchar_t (&password)[kGeneratedPasswordLength + 1]);
