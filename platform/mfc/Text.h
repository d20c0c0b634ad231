#pragma once
#include <QString>
#include <string>

// Texts cross into Qt as UTF-8.
inline QString ToQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}
inline QString ToQString(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}
inline std::string FromQString(const QString& text)
{
    return text.toUtf8().toStdString();
}

// A text only shown, never read back (a title, a caption, a list or tree
// item, text drawn on a DC), as a person reads it: every backslash a '/'.
QString ShownQString(const std::string& text);
inline QString ShownQString(const char* text)
{
    return ShownQString(std::string(text ? text : ""));
}

// A control text as shown where Qt does not read mnemonics: "&&" becomes
// "&" and a single "&" disappears.
QString MnemonicFreeText(const QString& text);
