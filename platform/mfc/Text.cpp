/*
 * Prepares texts for display: one function converts a path-like text to its shown form, the other
 * strips mnemonic marks.
 */
#include "platform/mfc/Text.h"

#include "platform/win32/WindowsForm.h"

QString ShownQString(const std::string& text)
{
    return ToQString(ShownFormOf(text));
}

QString MnemonicFreeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // A pair yields one "&" and skips both characters, so "Save && E&xit" becomes "Save &
            // Exit".
            if (i + 1 < text.size() && text[i + 1] == u'&')
                out += u'&';
            else
                continue;
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}
