// The emitter dialog's time slider dragged one position per step (sweeping
// 0 to 100 and back) with the middle key of a 255-key "Opacity" curve
// selected, until slider, time field and tree have painted; the baseline
// sweeps the same way on a curve of 2 keys.
#include "EditorResources.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/PropertyCurves.h"
#include "effects/particles/ParticleProperties.h"
#include "platform/mfc/Resources.h"
#include "testing/BenchmarkRatio.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// An "Opacity" curve of that many keys at distinct times.
EmitterRecord Curve(int keys)
{
    EmitterRecord e;
    InsertProperty(e, kPropOpacity);
    while (static_cast<int>(e.keys.size()) < keys)
        InsertKey(e, kPropOpacity);
    for (int i = 0; i < keys; ++i)
        e.keys[static_cast<std::size_t>(i)].time = static_cast<float>(i) / static_cast<float>(keys - 1);
    e.properties[0].editorFlags = 1;
    return e;
}

struct Dialog {
    TempDir dir;
    TempRegistry registry;
    EmitterRecord many = Curve(255);
    EmitterRecord two = Curve(2);
    int position = 0;
    int step = 1;

    bool Open()
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        if (!g_advancedEmitDlg.Create(166))
            return false;
        g_advancedEmitDlg.ShowWindow(SW_SHOW);
        return true;
    }
    void Show(EmitterRecord& record)
    {
        g_advancedEmitDlg.LoadObjectParticleSystem(&record);
        CTreeCtrl& tree = g_advancedEmitDlg.propertyTree;
        HTREEITEM key = tree.GetChildItem(tree.GetRootItem());
        for (std::size_t i = 0; i < record.keys.size() / 2; ++i)
            key = tree.GetNextSiblingItem(key);
        tree.SelectItem(key);
        position = g_advancedEmitDlg.timeSlider.GetPos();
        QApplication::processEvents();
    }
    void Step()
    {
        if (position + step < 0 || position + step > 100)
            step = -step;
        position += step;
        g_advancedEmitDlg.timeSlider.SetPos(position);
        QApplication::processEvents(); // the slider's paint moves the key
        QApplication::processEvents(); // the time field and tree paint
    }
};

Dialog* g_dialog = nullptr;

void Sweep(benchmark::State& state, EmitterRecord& record)
{
    g_dialog->Show(record);
    for (auto _ : state)
        g_dialog->Step();
}

void BM_DragOn255Keys(benchmark::State& state) { Sweep(state, g_dialog->many); }
BENCHMARK(BM_DragOn255Keys)->Unit(benchmark::kMicrosecond);

void BM_DragOn2Keys(benchmark::State& state) { Sweep(state, g_dialog->two); }
BENCHMARK(BM_DragOn2Keys)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Dialog dialog;
    if (!dialog.Open())
        return 1;
    g_dialog = &dialog;
    const int result = RunBenchmarksWithRatio(argc, argv, "curve_drag_255_vs_2_keys", "BM_DragOn255Keys",
                                              "BM_DragOn2Keys", "<= 1.8");
    g_advancedEmitDlg.LoadObjectParticleSystem(nullptr);
    std::fflush(stdout);
    std::_Exit(result);
}
