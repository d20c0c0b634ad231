/*
 * Finds control texts that are wider or higher than the room their control leaves for them. The
 * dialog's direct children are walked once, and the widget type picks the check. For buttons,
 * group boxes and drop-down lists the room comes from the widget's style, so indicators, frames
 * and arrows are taken into account; labels use their contents rectangle. Controls nested deeper
 * than direct children are not visited.
 */
#include "testing/QtClippedTexts.h"

#include "platform/mfc/ControlWidgets.h"
#include "platform/mfc/WindowStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace {

// The text as drawn: a single '&' marks the mnemonic, "&&" is one '&'.
QString ShownText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after the '&' is taken as it is: "&Open" gives "Open" and "A&&B" gives
        // "A&B". An '&' at the very end has nothing to mark and stays.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Lines of the text, each one at most `width` wide, together at most `height` high.
bool LinesFit(const QFontMetrics& metrics, const QString& text, int width, int height)
{
    // An empty text still counts as one line. The height is whole lines times the font's height,
    // so three lines at 16 pixels need 48.
    const QStringList lines = text.split(u'\n');
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest <= width && static_cast<int>(lines.size()) * metrics.height() <= height;
}

bool ButtonTextFits(const QAbstractButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // Push buttons and any other button class use this element. Check and radio boxes have their
    // own, since their indicator takes width away from the text.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(&button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(&button))
        contents = QStyle::SE_RadioButtonContents;
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    // Measured without the mnemonic marks, which would otherwise make a text look wider than it is
    // drawn.
    return LinesFit(button.fontMetrics(), ShownText(button.text()), room.width(), room.height());
}

bool LabelTextFits(const QLabel& label)
{
    const QRect room = label.contentsRect();
    if (!label.wordWrap())
        return LinesFit(label.fontMetrics(), label.text(), room.width(), room.height());
    // The width is the label's own, while the height of 1,048,576 is practically unlimited, so the
    // result tells how high the wrapped text becomes. A single word wider than the label cannot be
    // broken and shows up as too great a width.
    const QRect needed = label.fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                          static_cast<int>(label.alignment()) | Qt::TextWordWrap,
                                                          label.text());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

bool GroupTitleFits(const QGroupBox& box)
{
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    // The style needs both parts and the title's alignment to place the title rectangle.
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box.alignment();
    const QRect frame = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, &box);
    const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    // Two things can go wrong: the title runs past the right edge of the frame, or the style gives
    // it less width than the text needs.
    return label.right() <= frame.right() && label.width() >= box.fontMetrics().horizontalAdvance(box.title());
}

// Entries of a drop-down list as its closed box shows them.
std::vector<QString> ClippedEntries(const QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    // The edit field is the part without the arrow button. The entries are measured against it,
    // not only the current one, since a later choice can put any of them there.
    const QRect room = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    std::vector<QString> clipped;
    for (int i = 0; i < combo.count(); ++i)
        if (combo.fontMetrics().horizontalAdvance(combo.itemText(i)) > room.width())
            clipped.push_back(combo.itemText(i));
    return clipped;
}

} // namespace

std::vector<std::string> ClippedControlTexts(const QWidget& dialog)
{
    std::vector<std::string> clipped;
    // The text is reported as set on the control, '&' included, so that it can be found by
    // searching for it.
    auto add = [&clipped](const QWidget& control, const QString& text) {
        clipped.push_back(std::to_string(ControlId(&control)) + ": " + text.toStdString());
    };
    for (const QObject* child : dialog.children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        // A child that is a window of its own, such as a popup, is not laid out inside this
        // dialog.
        if (!widget || widget->isWindow())
            continue;
        // A widget without this property gives 0, which does not count as owner-drawn.
        const uint style = widget->property("winStyle").toUInt();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if ((style & BS_TYPEMASK) != BS_OWNERDRAW && !button->text().isEmpty() && !ButtonTextFits(*button))
                add(*widget, button->text());
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->text().isEmpty() && !LabelTextFits(*label))
                add(*widget, label->text());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            if (!box->title().isEmpty() && !GroupTitleFits(*box))
                add(*widget, box->title());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            // One list can add several lines, all with the same id.
            for (const QString& entry : ClippedEntries(*combo))
                add(*widget, entry);
        }
    }
    return clipped;
}
