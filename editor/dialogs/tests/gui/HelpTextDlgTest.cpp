/*
 * Opens the help dialog modally on Qt widgets and checks the text shown, its read-only edit and
 * the auto-focus flag. Each dialog test goes through Run, which queues a callback, enters DoModal
 * and lets the callback inspect the edit and press OK. ResourceText and EditText bring the stored
 * and the shown text to the same form for comparison.
 */
#include "editor/app/EditorCore.h"
#include "editor/dialogs/HelpTextDlg.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/MessageBox.h"
#include "testing/QtTestApplication.h"

#include "EditorResources.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

class HelpTextDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        // The flag starts non-zero, so a dialog that left it alone would be noticed.
        g_editorCore.autoFocus = 1;
    }
    void TearDown() override { SetResourceModule(nullptr); }

    // Runs the help modally; `inspect` sees it open, then OK ends it.
    INT_PTR Run(UINT resource, const std::function<void(QPlainTextEdit&)>& inspect)
    {
        CHelpTextDlg help(resource);
        bool inspected = false;
        // DoModal does not return until the dialog ends, so the callback is queued first and fires
        // from the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto* text = modal->findChild<QPlainTextEdit*>();
            if (text)
                inspect(*text);
            inspected = true;
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->text() == "OK")
                    button->click();
        });
        INT_PTR result = help.DoModal();
        EXPECT_TRUE(inspected);
        return result;
    }
};

std::string ResourceText(UINT id)
{
    const DataResource* resource = FindDataResource("HelpText", id);
    return resource ? std::string(reinterpret_cast<const char*>(resource->bytes.data()), resource->bytes.size())
                    : std::string();
}

// Qt gives line ends as a single '\n' while the resource has CR LF, so "a\nb" becomes "a\r\nb"
// before the comparison.
std::string EditText(QPlainTextEdit& edit)
{
    QString text = edit.toPlainText();
    text.replace("\n", "\r\n");
    return text.toStdString();
}

} // namespace

TEST_F(HelpTextDlgTest, ShowsExactlyTheResourceBytes)
{
    for (UINT id : {CHelpTextDlg::kGeneralHelp, CHelpTextDlg::kBeamHelp}) {
        const std::string bytes = ResourceText(id);
        ASSERT_FALSE(bytes.empty()) << id;
        // The dialog passes the text as a C string, so a NUL among the bytes would cut off what
        // follows it.
        EXPECT_EQ(bytes.find('\0'), std::string::npos);
        // The first '\n' must sit right after a '\r': with "\r\n" found at 10, '\n' must be at 11.
        // A text without line ends fails as well, because npos + 1 wraps to 0.
        EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "CR LF line ends";
        std::string shown;
        EXPECT_EQ(Run(id, [&](QPlainTextEdit& edit) { shown = EditText(edit); }), IDOK);
        EXPECT_EQ(shown, bytes) << id;
    }
}

TEST_F(HelpTextDlgTest, TheTextsNameThisSystem)
{
    EXPECT_NE(ResourceText(CHelpTextDlg::kGeneralHelp).find("Dravolinth2000"), std::string::npos);
    EXPECT_NE(ResourceText(CHelpTextDlg::kGeneralHelp).find("\"dravolinth.dfo\""), std::string::npos);
    EXPECT_NE(ResourceText(CHelpTextDlg::kGeneralHelp).find("\"def_part.msh\""), std::string::npos);
    EXPECT_NE(ResourceText(CHelpTextDlg::kBeamHelp).find("Node Bits"), std::string::npos);
}

TEST_F(HelpTextDlgTest, AMissingResourceShowsAnEmptyText)
{
    // The starting value differs from the expected empty text, so the test fails if the callback
    // never reads the edit.
    std::string shown = "unset";
    EXPECT_EQ(Run(999, [&](QPlainTextEdit& edit) { shown = EditText(edit); }), IDOK);
    EXPECT_EQ(shown, "");
}

TEST_F(HelpTextDlgTest, TheTextIsReadOnlyAndEnterInItDoesNotCloseTheDialog)
{
    Run(CHelpTextDlg::kBeamHelp, [&](QPlainTextEdit& edit) {
        const std::string before = EditText(edit);
        EXPECT_TRUE(edit.isReadOnly());
        edit.setFocus();
        QTest::keyClicks(&edit, "xyz");
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(EditText(edit), before);
        EXPECT_TRUE(edit.window()->isVisible());
    });
}

TEST_F(HelpTextDlgTest, AutoFocusIsOffWhileTheHelpIsOpen)
{
    // Both values are tried, so closing must bring back the earlier flag and not a fixed 1 or 0.
    for (std::uint32_t flag : {1u, 0u}) {
        g_editorCore.autoFocus = flag;
        // 7 is neither flag value, so it shows up if the callback did not run.
        std::uint32_t whileOpen = 7;
        Run(CHelpTextDlg::kGeneralHelp, [&](QPlainTextEdit&) { whileOpen = g_editorCore.autoFocus; });
        EXPECT_EQ(whileOpen, 0u);
        EXPECT_EQ(g_editorCore.autoFocus, flag);
    }
}
