// Building and showing a 100-control dialog from its template, against the
// same widgets made directly with Qt, in one run.
#include "platform/mfc/Dialog.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "testing/BenchmarkRatio.h"


#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <cstdio>
#include <vector>

namespace {

// MakeControls fills g_controls once, before main. The template side reaches that list through
// g_dialogs and g_module by id, and DirectQt loops over it, so both sides build the same controls.
// One run covers construction, showing, event handling and destruction. main first runs the
// registered benchmarks, then takes separate CPU-time measurements through SecondsPerRun for the
// ratio it returns.
constexpr int Controls = 100;
constexpr UINT TemplateId = 500;

// Ten rows of ten controls: labels, edits, buttons, check boxes, combos,
// sliders and list boxes.
std::vector<ControlResource> MakeControls()
{
    std::vector<ControlResource> controls;
    for (int i = 0; i < Controls; ++i) {
        // Positions are in dialog units, filled row by row: control 57 is in column 7 of row 5, at
        // x = 5 + 7 * 40 = 285 and y = 5 + 5 * 22 = 115.
        int x = 5 + (i % 10) * 40, y = 5 + (i / 10) * 22;
        ControlResource c{ControlClass::Static, "Label", 1000 + i, x, y, 36, 12, WS_CHILD | WS_VISIBLE, 0, 0};
        // Seven kinds over 100 controls: labels and edits occur 15 times, the other kinds 14. Case
        // 0 keeps the label set up above.
        switch (i % 7) {
        case 0: break;
        case 1: c.controlClass = ControlClass::Edit; c.style |= ES_AUTOHSCROLL | WS_BORDER; c.text = ""; break;
        case 2: c.controlClass = ControlClass::Button; c.style |= BS_PUSHBUTTON; c.text = "Push"; break;
        case 3: c.controlClass = ControlClass::Button; c.style |= BS_AUTOCHECKBOX; c.text = "Check"; break;
        case 4: c.controlClass = ControlClass::ComboBox; c.style |= CBS_DROPDOWNLIST; c.cy = 60; c.text = ""; break;
        case 5: c.controlClass = ControlClass::Slider; c.style |= TBS_AUTOTICKS; c.text = ""; break;
        case 6: c.controlClass = ControlClass::ListBox; c.style |= LBS_NOTIFY | WS_BORDER; c.text = ""; break;
        }
        controls.push_back(c);
    }
    return controls;
}

// Must stay above g_dialogs, which is initialised from it: dynamic initialisation within one
// source file follows the order of definition.
const std::vector<ControlResource> g_controls = MakeControls();
const DialogResource g_dialogs[] = {{TemplateId, 0, 0, 410, 230, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, "Benchmark",
                                     "MS Sans Serif", 8, g_controls}};
const ResourceModule g_module{{}, {}, {}, {}, g_dialogs, {}};

void FromTemplate()
{
    CDialog dialog;
    dialog.Create(TemplateId);
    dialog.ShowWindow(SW_SHOW);
    // Handles the events that showing has queued, so their cost falls in this run and not in a
    // later one.
    QApplication::processEvents();
    dialog.DestroyWindow();
}

void DirectQt()
{
    // The dialog is the parent of every widget below, so its destructor at the end of the function
    // deletes them, inside the measured time.
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.setFont(DialogFont(8));
    dialog.setWindowTitle(QStringLiteral("Benchmark"));
    // The template's 410 by 230 units at 6/4 and 13/8 pixels per unit: 615, and 373.75 rounded to
    // 374.
    dialog.setFixedSize(615, 374);
    for (const ControlResource& c : g_controls) {
        QWidget* widget = nullptr;
        switch (c.controlClass) {
        case ControlClass::Edit: widget = new QLineEdit(&dialog); break;
        case ControlClass::Button:
            // The style also holds WS_CHILD and WS_VISIBLE, so the button type has to be masked
            // out before comparing. The cast gives both branches a common pointer type.
            widget = (c.style & BS_TYPEMASK) == BS_AUTOCHECKBOX
                ? static_cast<QWidget*>(new QCheckBox(QString::fromUtf8(c.text), &dialog))
                : new QPushButton(QString::fromUtf8(c.text), &dialog);
            break;
        case ControlClass::ComboBox: widget = new QComboBox(&dialog); break;
        case ControlClass::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, &dialog);
            slider->setTickPosition(QSlider::TicksBelow);
            widget = slider;
            break;
        }
        case ControlClass::ListBox: widget = new QListWidget(&dialog); break;
        default: widget = new QLabel(QString::fromUtf8(c.text), &dialog); break;
        }
        widget->setGeometry(DialogRectToPixels(c.x, c.y, c.cx, c.cy));
    }
    dialog.show();
    QApplication::processEvents();
}

void BM_DialogFromTemplate(benchmark::State& state)
{
    for (auto _ : state)
        FromTemplate();
}
BENCHMARK(BM_DialogFromTemplate)->Unit(benchmark::kMillisecond);

void BM_DialogDirectQt(benchmark::State& state)
{
    for (auto _ : state)
        DirectQt();
}
BENCHMARK(BM_DialogDirectQt)->Unit(benchmark::kMillisecond);

// CPU seconds per run of the thread that makes the widgets.
double SecondsPerRun(void (*run)(), int runs)
{
    // runs must not be zero, since the elapsed time is divided by it: 0.5 s over 20 runs gives
    // 0.025.
    double start = ThreadSeconds();
    for (int i = 0; i < runs; ++i)
        run();
    return (ThreadSeconds() - start) / runs;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Needed before the first FromTemplate, which passes Create nothing but an id.
    SetResourceModule(&g_module);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The template side is the numerator. Each sample is the mean of 20 runs, and what PrintRatio
    // returns becomes the exit status.
    return PrintRatio("dialog_template_vs_qt",
                      InterleavedRatio([] { return SecondsPerRun(FromTemplate, 20); },
                                       [] { return SecondsPerRun(DirectQt, 20); }),
                      "<= 1.4");
}
