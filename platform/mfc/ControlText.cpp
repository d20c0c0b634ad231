/*
 * Sets and reads the text of a widget by finding its kind with a chain of casts. What a widget
 * displays may differ from what was set, so SetControlText also stores the original in the dynamic
 * property "windowText". ControlText returns that original for titles, buttons and labels, but
 * asks edits and combos for their live contents, which the user may have changed.
 */
#include "platform/mfc/ControlText.h"

#include "platform/mfc/Text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Multi-line edits keep CR LF line ends in their window text.
QString ToEditText(const std::string& text)
{
    QString value = ToQString(text);
    // The reverse of FromEditText: "a\r\nb" is held as "a\nb" and read back as "a\r\nb".
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return value;
}

std::string FromEditText(const QString& text)
{
    QString value = text;
    value.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQString(value);
}

// The text last set, else the one the widget was made with.
std::string TextAsSet(const QWidget* widget, const QString& made)
{
    // An unset property is invalid, while one set to an empty string is valid, so a text cleared
    // on purpose stays empty.
    const QVariant set = widget->property("windowText");
    return FromQString(set.isValid() ? set.toString() : made);
}

} // namespace

void SetControlText(QWidget* widget, const std::string& text)
{
    if (!widget)
        return;
    // Tested first, so a top-level widget gets a title whatever its class.
    if (widget->isWindow())
        widget->setWindowTitle(ShownQString(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(ToQString(text));
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget))
        multi->setPlainText(ToEditText(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(ShownQString(text));
    else if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QString shown = ShownQString(text);
        // With "noPrefix" set an ampersand is shown literally; otherwise the text first goes
        // through MnemonicFreeText.
        label->setText(widget->property("noPrefix").toBool() ? shown : MnemonicFreeText(shown));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(ShownQString(text));
    else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable())
        combo->setEditText(ToQString(text));
    // Done for every kind, including those no branch above handled, so ControlText can still
    // return the text.
    widget->setProperty("windowText", ToQString(text));
}

std::string ControlText(QWidget* widget)
{
    if (!widget)
        return {};
    // a title or caption as set; it is shown as a person reads it
    if (widget->isWindow())
        return TextAsSet(widget, widget->windowTitle());
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return FromQString(edit->text());
    if (auto* multi = qobject_cast<QPlainTextEdit*>(widget))
        return FromEditText(multi->toPlainText());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return TextAsSet(widget, button->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return FromQString(combo->currentText());
    // Labels, group boxes and unknown kinds end here; the result is empty if no text was ever set.
    return FromQString(widget->property("windowText").toString());
}
