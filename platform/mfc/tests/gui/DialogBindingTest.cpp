/*
 * Checks what happens when data exchange binds a CEdit member to a control that GetDlgItem has
 * already handed out as another object. The member takes over the widget and the earlier object is
 * left without one. The test then types into the bound edit to see that its keys stay there.
 */
#include "platform/mfc/Controls.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/MessageBox.h"
#include "testing/QtTestApplication.h"

#include "SampleResources.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Binds the read-only multi-line edit 1022 after GetDlgItem handed it out.
class BindingDialog : public CDialog {
public:
    BindingDialog() : CDialog(130) { MapControl(BN_CLICKED, IDOK, [this] { ++oks; }); }
    BOOL OnInitDialog() override
    {
        // Has to run before the base call, which performs the exchange that binds text; afterwards
        // GetDlgItem would return the member itself.
        early = GetDlgItem(1022);
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1022, text); }
    CWnd* early = nullptr;
    CEdit text;
    int oks = 0;
};

} // namespace

TEST(DialogBindingTest, AControlBoundAfterGetDlgItemBelongsToItsMember)
{
    TestApplication();
    SetResourceModule(&SampleResources());
    BindingDialog dialog;
    ASSERT_TRUE(dialog.Create(130));
    EXPECT_EQ(dialog.GetDlgItem(1022), &dialog.text);
    EXPECT_EQ(dialog.early->GetWidget(), nullptr);
    // Enter in a read-only edit that wants it stays in the edit
    auto* edit = qobject_cast<QPlainTextEdit*>(dialog.text.GetWidget());
    ASSERT_NE(edit, nullptr);
    dialog.text.SetWindowText("line");
    QTest::keyClick(edit, Qt::Key_Return);
    // oks would be 1 if Return had gone on to the default button.
    EXPECT_EQ(dialog.oks, 0);
    EXPECT_EQ(dialog.text.GetWindowText(), "line");
    dialog.DestroyWindow();
    // The member outlives the window, so destroying the dialog has to clear its widget pointer.
    EXPECT_EQ(dialog.text.GetWidget(), nullptr);
    SetResourceModule(nullptr);
}
