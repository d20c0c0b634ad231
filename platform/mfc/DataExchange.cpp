/*
 * Moves values between a dialog's controls and its member variables, in the direction
 * m_bSaveAndValidate picks, and checks them on the way back. The DDX functions move and convert,
 * the DDV functions check limits. A DDV call sees only the value handed to it, so it has to come
 * after the DDX call that fills that value. A missing control or a refused value ends in
 * CDataExchange::Fail, whose exception skips the remaining exchanges. Nothing is rolled back:
 * members stored before that point keep their new values.
 */
#include "platform/mfc/DataExchange.h"

#include "platform/mfc/Controls.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/TextNumbers.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace {

// Fail throws, so a caller gets a non-null pointer and needs no check of its own.
CWnd* Item(CDataExchange* dx, int id)
{
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (!item)
        dx->Fail();
    return item;
}

// Shows the message first and then throws. Callers rely on this not returning: the assignment that
// follows a Complain call is reached only with accepted input.
void Complain(CDataExchange* dx, const char* text)
{
    MessageBoxA(dx->m_pDlgWnd->GetSafeHwnd(), text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

std::string Trimmed(const std::string& text)
{
    // Text made of blanks alone has no character to keep; the npos test catches it before a length
    // is worked out from two npos values.
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Whole text as an integer in [low, high]; false otherwise.
bool ParseInteger(const std::string& text, long long low, long long high, long long& value)
{
    std::string trimmed = Trimmed(text);
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
    const char* begin = trimmed.c_str();
    if (*begin == '+')
        ++begin;
    // from_chars stops at the first character it cannot use, so success alone is not enough: "12a"
    // parses as 12 with end left on the a, and is refused because end falls short of the text's
    // end.
    auto [end, error] = std::from_chars(begin, trimmed.c_str() + trimmed.size(), value);
    return error == std::errc() && end == trimmed.c_str() + trimmed.size() && begin != end && value >= low
        && value <= high;
}

// The range is tested on a long long before the narrowing cast, so the cast cannot change the
// number: 300 typed for a BYTE fails against 0 to 255 instead of turning into 44.
template <typename Integer>
void ExchangeInteger(CDataExchange* dx, int id, Integer& value, long long low, long long high, const char* complaint)
{
    CWnd* item = Item(dx, id);
    if (dx->m_bSaveAndValidate) {
        long long parsed = 0;
        if (!ParseInteger(item->GetWindowText(), low, high, parsed))
            Complain(dx, complaint);
        value = static_cast<Integer>(parsed);
    } else {
        // to_string promotes a BYTE or short to int, so a BYTE of 65 appears as 65 and not as a
        // letter.
        item->SetWindowText(std::to_string(value).c_str());
    }
}

// Parses like the integer version but has no limits; those need a DDV call. The digit count
// matters only when showing the value: 6 for float and 15 for double are the decimal digits each
// type can hold reliably.
template <typename Real>
void ExchangeReal(CDataExchange* dx, int id, Real& value, int digits)
{
    CWnd* item = Item(dx, id);
    if (dx->m_bSaveAndValidate) {
        std::string text = TypedNumberText(Trimmed(item->GetWindowText()));
        const char* begin = text.c_str();
        if (*begin == '+')
            ++begin;
        double parsed = 0;
        auto [end, error] = std::from_chars(begin, text.c_str() + text.size(), parsed);
        if (error != std::errc() || end != text.c_str() + text.size() || begin == end)
            Complain(dx, "Please enter a number.");
        value = static_cast<Real>(parsed);
    } else {
        item->SetWindowText(GeneralText(value, digits).c_str());
    }
}

} // namespace

void CDataExchange::Fail()
{
    throw DataExchangeFailure{};
}

// Binds the member object to the dialog's widget on the first exchange. Both directions run this
// code, so later exchanges find the object bound and leave at once.
void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.GetWidget())
        return;
    QWidget* widget = FindControl(dx->m_pDlgWnd->GetWidget(), id);
    if (!widget)
        dx->Fail();
    control.BindWidget(widget, id);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value)
{
    CWnd* item = Item(dx, id);
    if (dx->m_bSaveAndValidate)
        value = item->GetWindowText();
    else
        item->SetWindowText(value.c_str());
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    ExchangeInteger(dx, id, value, INT32_MIN, INT32_MAX, "Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    // The limits stay at 32 bits even where long has 64.
    ExchangeInteger(dx, id, value, INT32_MIN, INT32_MAX, "Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    ExchangeInteger(dx, id, value, 0, UINT32_MAX, "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* dx, int id, BYTE& value)
{
    ExchangeInteger(dx, id, value, 0, 255, "Please enter an integer between 0 and 255.");
}

void DDX_Text(CDataExchange* dx, int id, short& value)
{
    ExchangeInteger(dx, id, value, INT16_MIN, INT16_MAX, "Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, float& value)
{
    ExchangeReal(dx, id, value, 6);
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    ExchangeReal(dx, id, value, 15);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    auto* button = static_cast<CButton*>(Item(dx, id));
    if (dx->m_bSaveAndValidate)
        value = button->GetCheck();
    else
        button->SetCheck(value);
}

// The value is a position in the button group's list, not a control id. With three buttons and the
// second checked it becomes 1; with none checked it is -1. The first button must already belong to
// a QButtonGroup.
void DDX_Radio(CDataExchange* dx, int firstId, int& value)
{
    auto* first = qobject_cast<QAbstractButton*>(FindControl(dx->m_pDlgWnd->GetWidget(), firstId));
    if (!first || !first->group())
        dx->Fail();
    QList<QAbstractButton*> buttons = first->group()->buttons();
    if (dx->m_bSaveAndValidate) {
        value = -1;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked())
                value = static_cast<int>(i);
        }
    } else {
        for (qsizetype i = 0; i < buttons.size(); ++i)
            SetButtonCheck(buttons[i], i == value ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    auto* list = static_cast<CListBox*>(Item(dx, id));
    if (dx->m_bSaveAndValidate)
        index = list->GetCurSel();
    else
        list->SetCurSel(index);
}

void DDX_LBString(CDataExchange* dx, int id, std::string& value)
{
    auto* list = static_cast<CListBox*>(Item(dx, id));
    if (dx->m_bSaveAndValidate) {
        // Cleared first, so that no selection gives an empty string and not the previous value.
        value.clear();
        if (int index = list->GetCurSel(); index != LB_ERR)
            list->GetText(index, value);
    } else {
        list->SetCurSel(list->FindStringExact(-1, value.c_str()));
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    auto* combo = static_cast<CComboBox*>(Item(dx, id));
    if (dx->m_bSaveAndValidate)
        index = combo->GetCurSel();
    else
        combo->SetCurSel(index);
}

// When showing, a matching list item is preferred; only if SelectString finds none is the text
// written to the control directly.
void DDX_CBString(CDataExchange* dx, int id, std::string& value)
{
    auto* combo = static_cast<CComboBox*>(Item(dx, id));
    if (dx->m_bSaveAndValidate) {
        value = combo->GetWindowText();
    } else if (combo->SelectString(-1, value.c_str()) == CB_ERR) {
        combo->SetWindowText(value.c_str());
    }
}

void DDX_Slider(CDataExchange* dx, int id, int& value)
{
    auto* slider = static_cast<CSliderCtrl*>(Item(dx, id));
    if (dx->m_bSaveAndValidate)
        value = slider->GetPos();
    else
        slider->SetPos(value);
}

// Compares the string's size in bytes, so a multi-byte character counts more than once. The member
// already holds the long text when this throws.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count)
{
    if (dx->m_bSaveAndValidate && static_cast<int>(value.size()) > count) {
        std::string text = "Enter no more than " + std::to_string(count) + " characters.";
        Complain(dx, text.c_str());
    }
}

// Both limits are allowed values: with 1 and 10, 0 and 11 are refused while 1 and 10 pass.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum)
{
    if (dx->m_bSaveAndValidate && (value < minimum || value > maximum)) {
        std::string text = "Please enter an integer between " + std::to_string(minimum) + " and "
            + std::to_string(maximum) + ".";
        Complain(dx, text.c_str());
    }
}

void DDV_MinMaxFloat(CDataExchange* dx, float value, float minimum, float maximum)
{
    if (dx->m_bSaveAndValidate && (value < minimum || value > maximum)) {
        const std::string text =
            "Please enter a number between " + GeneralText(minimum) + " and " + GeneralText(maximum) + ".";
        Complain(dx, text.c_str());
    }
}
