#pragma once
#include <string>

// Sets LC_NUMERIC to a locale whose decimal separator is a comma (de_DE,
// built with localedef into a private folder when the system lacks it) for
// its lifetime, then back to "C". Active() is false when none could be made.
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Active() const { return active_; }

private:
    bool active_ = false;
};
