/*
 * Drives the particle property dialog through its controls and checks the property tree, the key
 * editors and the EmitterRecord against each other. Most tests build a record by hand, hand its
 * address to LoadObjectParticleSystem, select a tree item, then move the slider, type or press a
 * button; the dialog writes back into that same record. Tree, dialog and record therefore share
 * one order of keys, and most checks ask whether they still agree after a change. Message boxes
 * and the file and colour pickers are answered by scripts, so an answer has to be queued before
 * the press that opens the box.
 */
#include "editor/particles/tests/gui/AdvancedEmitDlgFixture.h"

#include "editor/particles/EmitterSystems.h"
#include "editor/particles/EmitterTables.h"
#include "editor/particles/EmitterTemplate.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/particles/PropertyCurves.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/DC.h"
#include "testing/QtScriptedDialogs.h"

#include <QTreeWidget>
#include <functional>

namespace {

// Number kinds keep the bit pattern of a float in the key's integer words, so a plain 1.0f must
// pass through FloatKeyWord here and come back through KeyFloat in the checks. Colour and state
// keys hold integers and are written out directly in the tests.
PropertyKey NumberKey(float time, float value, float variance = 0.0f)
{
    return {time, FloatKeyWord(value), FloatKeyWord(variance)};
}

class PropertyCurvesDlgTest : public AdvancedEmitDlgTest {
protected:
    static CTreeCtrl& Tree() { return dialog().propertyTree; }
    // Labels of the direct children in display order, so one comparison checks text, order and
    // count together.
    static std::vector<std::string> Children(HTREEITEM root)
    {
        std::vector<std::string> texts;
        for (HTREEITEM c = Tree().GetChildItem(root); c; c = Tree().GetNextSiblingItem(c))
            texts.push_back(Tree().GetItemText(c));
        return texts;
    }
    // Walks i siblings on from the first top-level item: Root(1) takes one step. Past the end it
    // gives null rather than the last item, so a check on a lacking item cannot match a real one
    // by chance.
    static HTREEITEM Root(int i)
    {
        HTREEITEM item = Tree().GetRootItem();
        while (item && i-- > 0)
            item = Tree().GetNextSiblingItem(item);
        return item;
    }
    // The same walk below a property item, so i is the key's position within its property, not its
    // index in the record's key array.
    static HTREEITEM Child(HTREEITEM root, int i)
    {
        HTREEITEM item = Tree().GetChildItem(root);
        while (item && i-- > 0)
            item = Tree().GetNextSiblingItem(item);
        return item;
    }
    // Enters the dialog at its notification handler with null for the last two arguments, so only
    // the control id and the code choose what happens. It is static, which lets the lambdas
    // without captures further down call it.
    static void Notify(int id, int code) { dialog().OnChildNotify(static_cast<UINT>(id), code, nullptr, nullptr); }
    // The slider moved to that position and painted.
    static void Slide(int position)
    {
        // The position is set first because the paint notification carries none: the dialog has to
        // read it from the slider.
        dialog().timeSlider.SetPos(position);
        Notify(IDC_PROPERTY_TIME_SLIDER, NM_CUSTOMDRAW);
    }
};

TEST_F(PropertyCurvesDlgTest, TreeShowsOneItemPerPropertyAndKey)
{
    EmitterRecord e;
    // Each entry starts with code, first key and key count; the fifth value is editorFlags, where
    // 1 means expanded. Color covers key 0, and Opacity covers keys 1 and 2.
    e.properties = {{kPropColor, 0, 1}, {kPropOpacity, 1, 2, 0, 1}};
    e.keys = {{0.335f, 0x00FF8000, 0}, NumberKey(0.994f, 0.5f, 0.25f), NumberKey(0.996f, 1.0f)};
    dialog().LoadObjectParticleSystem(&e);
    // Two property items plus three key items.
    ASSERT_EQ(Tree().GetCount(), 5u);
    EXPECT_EQ(Tree().GetItemText(Root(0)), "Color");
    // Item data packs the property code in the high 16 bits and the key's position in the low 16.
    // A property item has no key and carries 0xFFFF there.
    EXPECT_EQ(Tree().GetItemData(Root(0)), 0x0000FFFFu);
    EXPECT_EQ(Tree().GetItemText(Root(1)), "Opacity");
    EXPECT_EQ(Tree().GetItemData(Root(1)), 0x0001FFFFu);
    // Times show as the nearest whole percent: 0.335 gives 34, 0.994 gives 99 and 0.996 gives 100.
    // A variance of zero leaves out the plus-minus part, as the last Opacity key shows.
    EXPECT_EQ(Children(Root(0)), std::vector<std::string>{"[ 34%] : R:255 G:128 B:0"});
    EXPECT_EQ(Children(Root(1)), (std::vector<std::string>{"[ 99%] : 0.5 \u00B1 0.25", "[100%] : 1"}));
    // Code 1 in the high half and position 1 in the low half. The same key has index 2 in e.keys,
    // so the low half counts from the property's first key.
    EXPECT_EQ(Tree().GetItemData(Child(Root(1), 1)), 0x00010001u);
    auto* widget = static_cast<QTreeWidget*>(Tree().GetWidget());
    EXPECT_FALSE(widget->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(widget->topLevelItem(1)->isExpanded());
    // Nothing selected: no key editors, no "Remove value".
    EXPECT_FALSE(Shown(IDC_PROPERTY_TIME_SLIDER) || Shown(IDC_PROPERTY_TIME) || Shown(IDC_VALUE)
                 || Shown(IDC_VALUE_COLOR));
    EXPECT_FALSE(Enabled(IDC_REMOVE_VALUE));

    Tree().SelectItem(Child(Root(0), 0));
    EXPECT_EQ(dialog().timeSlider.GetPos(), 34);
    EXPECT_EQ(Text(IDC_PROPERTY_TIME), "34");
    EXPECT_EQ(dialog().valueColour, RGB(255, 128, 0));
    EXPECT_TRUE(Enabled(IDC_INSERT_VALUE) && Enabled(IDC_REMOVE_VALUE));
    // Visiting the later key and then the earlier one shows that each selection reloads the
    // slider, since both belong to one property and differ by a single percent.
    Tree().SelectItem(Child(Root(1), 1));
    EXPECT_EQ(dialog().timeSlider.GetPos(), 100);
    Tree().SelectItem(Child(Root(1), 0));
    EXPECT_EQ(dialog().timeSlider.GetPos(), 99);
    EXPECT_EQ(Text(IDC_VALUE), "0.5");
    EXPECT_EQ(Text(IDC_VARIANCE), "0.25");
    // With a property item selected there is no key to edit or remove, but a value can still be
    // inserted into that property.
    Tree().SelectItem(Root(1));
    EXPECT_FALSE(Shown(IDC_PROPERTY_TIME_SLIDER) || Enabled(IDC_REMOVE_VALUE));
    EXPECT_TRUE(Enabled(IDC_INSERT_VALUE));
}

TEST_F(PropertyCurvesDlgTest, KeyEditorsFollowTheKind)
{
    struct Case {
        std::uint32_t code;
        std::vector<int> shown; // of the editors below
    };
    const std::vector<int> editors = {
        IDC_VALUE,       IDC_VARIANCE,     IDC_VALUE_LABEL,          IDC_VARIANCE_LABEL, IDC_STRING_VALUE,
        IDC_PICK_FILE,   IDC_STATE,        IDC_STATE_LABEL,          IDC_VALUE_COLOR,    IDC_VARIANCE_COLOR,
        IDC_COLOR_LABEL, IDC_COLOR2_LABEL, IDC_PROPERTY_TIME_SLIDER, IDC_PROPERTY_TIME,  IDC_TIME_GROUP,
        IDC_VALUE_GROUP};
    // The kinds listed without the slider and time field are constant over the emitter's life. The
    // picker goes with kinds that name a file, so the entity name has the text field alone.
    const Case cases[] = {
        {kPropSpeed,
         {IDC_VALUE, IDC_VARIANCE, IDC_VALUE_LABEL, IDC_VARIANCE_LABEL, IDC_PROPERTY_TIME_SLIDER, IDC_PROPERTY_TIME,
          IDC_TIME_GROUP, IDC_VALUE_GROUP}},
        {kProp3DSoundLoopCount, {IDC_VALUE, IDC_VALUE_LABEL, IDC_VALUE_GROUP}},
        {kPropBeamNodeBits, {IDC_VALUE, IDC_VARIANCE, IDC_VALUE_LABEL, IDC_VARIANCE_LABEL, IDC_VALUE_GROUP}},
        {kPropLightColor,
         {IDC_VALUE_COLOR, IDC_VARIANCE_COLOR, IDC_COLOR_LABEL, IDC_COLOR2_LABEL, IDC_PROPERTY_TIME_SLIDER,
          IDC_PROPERTY_TIME, IDC_TIME_GROUP, IDC_VALUE_GROUP}},
        {kPropLightState,
         {IDC_STATE, IDC_STATE_LABEL, IDC_PROPERTY_TIME_SLIDER, IDC_PROPERTY_TIME, IDC_TIME_GROUP, IDC_VALUE_GROUP}},
        {kPropPlay3DSound,
         {IDC_STRING_VALUE, IDC_PICK_FILE, IDC_PROPERTY_TIME_SLIDER, IDC_PROPERTY_TIME, IDC_TIME_GROUP,
          IDC_VALUE_GROUP}},
        {kPropBindedEntityName, {IDC_STRING_VALUE, IDC_VALUE_GROUP}},
        {kPropBindedMesh, {IDC_STRING_VALUE, IDC_PICK_FILE, IDC_VALUE_GROUP}},
    };
    for (const Case& c : cases) {
        EmitterRecord e;
        ASSERT_TRUE(InsertProperty(e, c.code));
        // A raw 1 is enough to tell a state key from the default, as it must select the second
        // list entry. For string kinds SetKeyString then replaces it with a reference into the
        // string pool.
        e.keys[0].value = 1;
        if (IsStringKind(c.code))
            SetKeyString(e, 0, "boom");
        dialog().LoadObjectParticleSystem(&e);
        Tree().SelectItem(Child(Root(0), 0));
        for (int id : editors) {
            // Every control in the list is checked for each kind, so an editor left visible from
            // the previous kind fails as surely as one that does not appear.
            const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
            EXPECT_EQ(Shown(id), expected) << "code " << c.code << " control " << id;
        }
        if (IsStateKind(c.code)) {
            EXPECT_EQ(List(IDC_STATE).GetCurSel(), 1);
        }
        if (IsStringKind(c.code)) {
            EXPECT_EQ(Text(IDC_STRING_VALUE), "boom");
        }
        // The record lives only for this pass of the loop, so the dialog must let go of it before
        // it is destroyed.
        dialog().LoadObjectParticleSystem(nullptr);
    }
    EXPECT_EQ(Text(IDC_VARIANCE_LABEL), "Variability\n(\u00B1)");
}

TEST_F(PropertyCurvesDlgTest, InsertAndRemoveThroughTheButtons)
{
    EmitterRecord e;
    e.properties = {{kPropSpeed, 0, 2}};
    e.keys = {NumberKey(0.0f, 1.0f), NumberKey(0.5f, 2.0f)};
    dialog().LoadObjectParticleSystem(&e);
    Choose(IDC_PROPERTY_KIND, kPropOpacity);
    Press(IDC_INSERT_PROPERTY);
    ASSERT_EQ(e.properties.size(), 2u);
    // The new property goes in front of Speed, but its key is appended after Speed's two and gets
    // index 2. The order of the properties and the order of their key runs are independent.
    EXPECT_EQ(e.properties[0].code, kPropOpacity);
    EXPECT_EQ(e.properties[0].firstKey, 2);
    EXPECT_EQ(Tree().GetItemText(Root(0)), "Opacity");
    EXPECT_EQ(Tree().GetSelectedItem(), Child(Root(0), 0));
    EXPECT_TRUE(static_cast<QTreeWidget*>(Tree().GetWidget())->topLevelItem(0)->isExpanded());
    Press(IDC_INSERT_PROPERTY); // already there
    // Two Speed keys and one Opacity key: the second press added neither a property nor a key.
    EXPECT_EQ(e.keys.size(), 3u);

    // "Insert value" on Speed's later key: the new key at time 0 goes before the 0.5 key, selected.
    Tree().SelectItem(Child(Root(1), 1));
    Press(IDC_INSERT_VALUE);
    ASSERT_EQ(e.properties[1].keyCount, 3);
    EXPECT_EQ(Children(Root(1)), (std::vector<std::string>{"[  0%] : 0", "[  0%] : 1", "[ 50%] : 2"}));
    EXPECT_EQ(Tree().GetSelectedItem(), Child(Root(1), 0));
    EXPECT_EQ(Text(IDC_VALUE), "0");

    // Remove the new key, then Opacity's only key takes its record.
    Press(IDC_REMOVE_VALUE);
    // Removal closes the gap in the key array, so index 0 again holds Speed's original key with
    // value 1. Nothing is selected afterwards, which keeps a second press from removing a
    // neighbour.
    EXPECT_EQ(e.properties[1].keyCount, 2);
    EXPECT_EQ(KeyFloat(e.keys[0].value), 1.0f);
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    EXPECT_FALSE(Enabled(IDC_REMOVE_VALUE));
    Tree().SelectItem(Child(Root(0), 0));
    Press(IDC_REMOVE_VALUE);
    ASSERT_EQ(e.properties.size(), 1u);
    EXPECT_EQ(e.properties[0].code, kPropSpeed);
    // One property item and its two keys; the Opacity item went with its record.
    EXPECT_EQ(Tree().GetCount(), 3u);

    // A constant kind takes no second key.
    Choose(IDC_PROPERTY_KIND, kPropBeamTimeScale);
    Press(IDC_INSERT_PROPERTY);
    Press(IDC_INSERT_VALUE);
    EXPECT_EQ(FindProperty(e, kPropBeamTimeScale)->keyCount, 1);
}

TEST_F(PropertyCurvesDlgTest, FullKeyArraysRefuseWithAWarning)
{
    EmitterRecord e;
    ASSERT_TRUE(InsertProperty(e, kPropSpeed));
    // InsertProperty already brought the first key, so this loop adds the rest up to the limit for
    // one property.
    while (e.keys.size() < kMaxPropertyKeys)
        ASSERT_TRUE(InsertKey(e, kPropSpeed));
    dialog().LoadObjectParticleSystem(&e);
    Tree().SelectItem(Root(0));
    // The box is modal, so its answer is queued before the press that raises it.
    boxes.Answer(IDOK);
    Press(IDC_INSERT_VALUE);
    EXPECT_EQ(e.keys.size(), kMaxPropertyKeys);
    // Goes through the record functions directly: the property limit is reached but the emitter
    // still has room for one key. That fills the emitter, so the next refusal comes from the other
    // limit. The dialog is loaded again because the record changed behind its back.
    ASSERT_TRUE(InsertProperty(e, kPropOpacity)); // the 256th key
    dialog().LoadObjectParticleSystem(&e);
    boxes.Answer(IDOK);
    Choose(IDC_PROPERTY_KIND, kPropRotation);
    Press(IDC_INSERT_PROPERTY);
    EXPECT_EQ(e.properties.size(), 2u);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const ScriptedMessageBoxes::Box& box : boxes.Shown()) {
        EXPECT_EQ(box.text, "An emitter holds at most 256 values and a property at most 255");
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_TRUE(box.flags & MB_ICONEXCLAMATION);
    }
}

TEST_F(PropertyCurvesDlgTest, SliderAndTimeFieldMoveTheSelectedKey)
{
    MakeRows({"fire"});
    // The emitter belongs to a row here, unlike the local records of other tests, because the end
    // of this test starts it.
    EmitterRecord& e = AddEmitter(Row(0));
    e.properties = {{kPropSpeed, 0, 3}};
    e.keys = {NumberKey(0.2f, 1.0f), NumberKey(0.5f, 2.0f), NumberKey(0.8f, 3.0f)};
    dialog().LoadObjectParticleSystem(&e);
    Tree().SelectItem(Child(Root(0), 0));
    ASSERT_EQ(dialog().timeSlider.GetPos(), 20);

    // Dragged past the 0.5 key: the item moves with its key and stays selected.
    Slide(60);
    EXPECT_EQ(Text(IDC_PROPERTY_TIME), "60");
    // The key with value 1 has traded places with the 0.5 key, so it now sits at index 1. Checking
    // value and time together shows that whole keys move, not just their times.
    EXPECT_EQ(KeyFloat(e.keys[1].value), 1.0f);
    EXPECT_EQ(e.keys[1].time, 0.6f);
    EXPECT_EQ(Children(Root(0)), (std::vector<std::string>{"[ 50%] : 2", "[ 60%] : 1", "[ 80%] : 3"}));
    EXPECT_EQ(Tree().GetSelectedItem(), Child(Root(0), 1));
    EXPECT_EQ(dialog().timeSlider.GetPos(), 60);

    // A typed time is clamped and rewritten, and does not re-sort.
    dialog().SetDlgItemText(IDC_PROPERTY_TIME, "150");
    EXPECT_EQ(Text(IDC_PROPERTY_TIME), "100");
    // 150 is cut to 100 percent, stored as 1.0. The key stays at index 1 although the 0.8 key
    // follows it, so the run is out of order until the slider next moves a key.
    EXPECT_EQ(e.keys[1].time, 1.0f);
    EXPECT_EQ(dialog().timeSlider.GetPos(), 100);
    EXPECT_EQ(Children(Root(0)), (std::vector<std::string>{"[ 50%] : 2", "[100%] : 1", "[ 80%] : 3"}));
    // The slider painting at the typed position changes nothing more.
    Notify(IDC_PROPERTY_TIME_SLIDER, NM_CUSTOMDRAW);
    EXPECT_EQ(KeyFloat(e.keys[1].value), 1.0f);

    // Released with "Restart On Slider": the current emitter restarts.
    dialog().CheckDlgButton(IDC_RESTART_ON_SLIDER, 1);
    // The release handler is called with no Notify before it, and by its return the key must be at
    // 0.1 and back in first place.
    dialog().timeSlider.SetPos(10);
    dialog().OnHScroll(TB_ENDTRACK, 0, &dialog().timeSlider);
    EXPECT_EQ(KeyFloat(e.keys[0].value), 1.0f);
    EXPECT_EQ(e.keys[0].time, 0.1f);
    // An id of -1 marks an emitter that is not running.
    EXPECT_NE(e.emitterId, -1);
    // Stops what the release started, so no running emitter outlives the test.
    StopEmitterRecord(e);
}

// The two restart boxes are the artist's, not the emitter's: showing another
// emitter, refreshing the list or loading a template leaves them as ticked.
TEST_F(PropertyCurvesDlgTest, RestartBoxesStayTickedAndTheReleaseRestartsEverySystem)
{
    MakeRows({"fire"});
    // Restart-all reaches enabled systems only, so without this flag the last checks would fail.
    Row(0).flags = kAttachmentEnabled;
    for (int i = 0; i < 2; ++i) {
        EmitterRecord& e = AddEmitter(Row(0));
        e.properties = {{kPropSpeed, 0, 1}};
        e.keys = {NumberKey(0.2f, 1.0f)};
    }
    g_emitterWindow.Refresh(false, true);
    ASSERT_EQ(dialog().currentEmitter, &Emitter(0, 0));
    for (int id : {IDC_RESTART_ON_SLIDER, IDC_RESTART_ALL_CHECK}) {
        dialog().CheckDlgButton(id, 1);
        // CheckDlgButton only sets the tick; the click notification a user would cause has to be
        // sent separately.
        Notify(id, BN_CLICKED);
    }
    ASSERT_TRUE(SaveEmitterTemplate(g_startFolder, "Smoke", Emitter(0, 0)));
    // The template was saved after the dialog filled its list, so the list is read again before
    // "Smoke" is entered as the one to load.
    dialog().FillTemplateList();
    dialog().templateCombo.SetWindowText("Smoke");
    // Steps run in order on the same dialog with no new ticking between them, so each starts from
    // the state the last one left. The text names the failing step.
    const struct {
        const char* what;
        std::function<void()> step;
    } steps[] = {
        {"another emitter shown", [] { dialog().LoadObjectParticleSystem(&Emitter(0, 1)); }},
        {"the list refreshed", [] { g_emitterWindow.Refresh(false, true); }},
        {"a template loaded", [] { Notify(IDC_LOAD_TEMPLATE, BN_CLICKED); }},
    };
    for (const auto& s : steps) {
        s.step();
        EXPECT_EQ(dialog().IsDlgButtonChecked(IDC_RESTART_ON_SLIDER), 1u) << s.what;
        EXPECT_EQ(dialog().IsDlgButtonChecked(IDC_RESTART_ALL_CHECK), 1u) << s.what;
    }
    // The flags still equal those of a fresh record, so ticking the boxes wrote nothing into the
    // emitter.
    EXPECT_EQ(Emitter(0, 0).params.flags, EmitterRecord().params.flags) << "no flag bit for either box";

    // Released with both ticked: every enabled system restarts.
    Tree().SelectItem(Child(Root(0), 0));
    dialog().timeSlider.SetPos(40);
    dialog().OnHScroll(TB_ENDTRACK, 0, &dialog().timeSlider);
    // Both emitters were idle and only one is shown in the dialog, so the other can only have been
    // started by the restart-all box.
    EXPECT_NE(Emitter(0, 0).emitterId, -1);
    EXPECT_NE(Emitter(0, 1).emitterId, -1);
    StopEmitterRecord(Emitter(0, 0));
    StopEmitterRecord(Emitter(0, 1));
}

TEST_F(PropertyCurvesDlgTest, SlidingRenewsEveryItemWhoseKeyMoved)
{
    EmitterRecord e;
    e.properties = {{kPropSpeed, 0, 4}};
    e.keys = {NumberKey(0.2f, 1.0f), NumberKey(0.5f, 2.0f), NumberKey(0.8f, 3.0f), NumberKey(0.9f, 4.0f)};
    dialog().LoadObjectParticleSystem(&e);
    // A typed time leaves its key out of order until the next slide.
    Tree().SelectItem(Child(Root(0), 1));
    // The keys now run 0.2, 0.95, 0.8, 0.9, with the values 1 to 4 still in their first order.
    dialog().SetDlgItemText(IDC_PROPERTY_TIME, "95");
    Tree().SelectItem(Child(Root(0), 0));
    // The slide sorts the whole run, not just the dragged key: value 1 goes to 0.85, and value 2,
    // left astray by typing, ends last. All four items need a new text.
    Slide(85);
    EXPECT_EQ(Children(Root(0)),
              (std::vector<std::string>{"[ 80%] : 3", "[ 85%] : 1", "[ 90%] : 4", "[ 95%] : 2"}));
    // The low half of the item data must again count 0 to 3 from the top. A stale index would make
    // a later selection edit the wrong key.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Tree().GetItemData(Child(Root(0), i)), std::uintptr_t{kPropSpeed} << 16 | static_cast<std::uintptr_t>(i));
    EXPECT_EQ(Tree().GetSelectedItem(), Child(Root(0), 1));
}

TEST_F(PropertyCurvesDlgTest, SlidingPastSeveralNeighboursEitherWayKeepsTheTreeInStep)
{
    EmitterRecord e;
    e.properties = {{kPropSpeed, 0, 6}};
    e.keys = {NumberKey(0.1f, 1.0f), NumberKey(0.2f, 2.0f), NumberKey(0.3f, 3.0f),
              NumberKey(0.4f, 4.0f), NumberKey(0.5f, 5.0f), NumberKey(0.6f, 6.0f)};
    dialog().LoadObjectParticleSystem(&e);
    Tree().SelectItem(Child(Root(0), 1));
    // The state expected after one slide; selected is the position where the dragged key's item
    // must end.
    struct Step {
        int position;
        std::vector<std::string> texts;
        int selected;
    };
    // Steps build on one another and drag the same key, value 2, throughout. It stays at 1, passes
    // two keys to 3, two more to 5, then all five back to 0, which covers no move, forward moves
    // and a long backward one.
    const Step steps[] = {
        {25, {"[ 10%] : 1", "[ 25%] : 2", "[ 30%] : 3", "[ 40%] : 4", "[ 50%] : 5", "[ 60%] : 6"}, 1},
        {45, {"[ 10%] : 1", "[ 30%] : 3", "[ 40%] : 4", "[ 45%] : 2", "[ 50%] : 5", "[ 60%] : 6"}, 3},
        {70, {"[ 10%] : 1", "[ 30%] : 3", "[ 40%] : 4", "[ 50%] : 5", "[ 60%] : 6", "[ 70%] : 2"}, 5},
        {0, {"[  0%] : 2", "[ 10%] : 1", "[ 30%] : 3", "[ 40%] : 4", "[ 50%] : 5", "[ 60%] : 6"}, 0},
        // Onto an equal time from before it: it stays before that key.
        {30, {"[ 10%] : 1", "[ 30%] : 2", "[ 30%] : 3", "[ 40%] : 4", "[ 50%] : 5", "[ 60%] : 6"}, 1},
    };
    for (const Step& step : steps) {
        Slide(step.position);
        EXPECT_EQ(Children(Root(0)), step.texts) << step.position;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Tree().GetItemData(Child(Root(0), i)), std::uintptr_t{kPropSpeed} << 16 | static_cast<std::uintptr_t>(i))
                << step.position;
        EXPECT_EQ(Tree().GetSelectedItem(), Child(Root(0), step.selected)) << step.position;
        EXPECT_EQ(Text(IDC_PROPERTY_TIME), std::to_string(step.position));
    }
}

TEST_F(PropertyCurvesDlgTest, ValueVarianceAndStateEditsStoreIntoTheKey)
{
    EmitterRecord e;
    e.properties = {{kPropLightState, 0, 1}, {kPropSpeed, 1, 1}};
    e.keys = {{0.0f, 0, 0}, NumberKey(0.0f, 1.0f)};
    dialog().LoadObjectParticleSystem(&e);
    Tree().SelectItem(Child(Root(1), 0));
    // Setting the text acts like typing: the value is stored at once, with no button to confirm
    // it.
    dialog().SetDlgItemText(IDC_VALUE, "2.5");
    dialog().SetDlgItemText(IDC_VARIANCE, "0.5");
    EXPECT_EQ(KeyFloat(e.keys[1].value), 2.5f);
    EXPECT_EQ(KeyFloat(e.keys[1].variance), 0.5f);
    EXPECT_EQ(Tree().GetItemText(Child(Root(1), 0)), "[  0%] : 2.5 \u00B1 0.5");
    Tree().SelectItem(Child(Root(0), 0));
    // The list index is itself the stored word, so entry 1 stores 1 and the label reads On.
    Choose(IDC_STATE, 1);
    EXPECT_EQ(e.keys[0].value, 1u);
    EXPECT_EQ(Tree().GetItemText(Child(Root(0), 0)), "[  0%] : On");
}

TEST_F(PropertyCurvesDlgTest, ColourButtonsStoreTheChosenColourAsKeyWords)
{
    ScriptedDialogs dialogs;
    EmitterRecord e;
    e.properties = {{kPropColor, 0, 1}};
    // Colour words hold red in the high byte and blue in the low one, 0x00RRGGBB. RGB() builds the
    // reverse, with red lowest, so the dialog must swap the two on the way to the picker and back.
    e.keys = {{0.0f, 0x00102030, 0x00405060}};
    dialog().LoadObjectParticleSystem(&e);
    Tree().SelectItem(Child(Root(0), 0));
    dialogs.AnswerColor(RGB(255, 128, 0));
    Press(IDC_VALUE_COLOR);
    ASSERT_EQ(dialogs.ColorRequests().size(), 1u);
    EXPECT_EQ(dialogs.ColorRequests()[0], RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(e.keys[0].value, 0x00FF8000u);
    EXPECT_EQ(Tree().GetItemText(Child(Root(0), 0)), "[  0%] : R:255 G:128 B:0");
    // Cancel keeps the starting colour.
    dialogs.AnswerColor(std::nullopt);
    Press(IDC_VARIANCE_COLOR);
    EXPECT_EQ(e.keys[0].variance, 0x00405060u);

    // The button shows its colour.
    dialog().ShowWindow(SW_SHOW);
    CWnd* button = dialog().GetDlgItem(IDC_VALUE_COLOR);
    // The widget is drawn into an image and its middle pixel read, away from the border. The mask
    // drops the alpha byte that rgb() puts on top.
    const QImage picture = button->GetWidget()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2).rgb() & 0xFFFFFF, 0xFF8000u);
}

TEST_F(PropertyCurvesDlgTest, StringKeysAndThePicker)
{
    ScriptedDialogs dialogs;
    // These folders are global and are read when the dialog sets up its pickers, so they are set
    // before the load and cleared at the end of the test.
    g_editorCore.soundsFolder = "sounds";
    g_editorCore.gameFolder = ".";
    EmitterRecord e;
    ASSERT_TRUE(InsertProperty(e, kPropPlay2DSound));
    ASSERT_TRUE(InsertKey(e, kPropPlay2DSound));
    dialog().LoadObjectParticleSystem(&e);
    EXPECT_EQ(dialog().pickerFolders[kPropPlay2DSound], "sounds");
    EXPECT_EQ(dialog().pickerFolders[kPropBindedMesh], ".\\Models");
    EXPECT_EQ(dialog().pickerFolders[kPropBindedEntityName], "");
    Tree().SelectItem(Child(Root(0), 1));
    // The second key gets its string first, so that later writes to the first key can show they
    // leave this one intact.
    dialog().SetDlgItemText(IDC_STRING_VALUE, "wind");
    EXPECT_EQ(PoolString(e.stringPool, e.keys[1].value), "wind");

    dialogs.AnswerFile("sounds\\fx\\boom.wav");
    Tree().SelectItem(Child(Root(0), 0));
    Press(IDC_PICK_FILE);
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_EQ(dialogs.FileRequests()[0].filter, "2D Sound (*.wav)|*.wav||");
    EXPECT_EQ(dialogs.FileRequests()[0].initialFolder, "sounds");
    // The stored name is relative to the picker's folder and has lost its extension:
    // sounds\fx\boom.wav becomes fx\boom.
    EXPECT_EQ(Text(IDC_STRING_VALUE), "fx\\boom");
    EXPECT_EQ(PoolString(e.stringPool, e.keys[0].value), "fx\\boom");
    EXPECT_EQ(PoolString(e.stringPool, e.keys[1].value), "wind");
    EXPECT_EQ(Tree().GetItemText(Child(Root(0), 0)), "[  0%] : fx\\boom");

    // A file outside the sounds folder is refused; the key keeps its name.
    boxes.Answer(IDOK);
    dialogs.AnswerFile("music\\boom.wav");
    Press(IDC_PICK_FILE);
    EXPECT_EQ(PoolString(e.stringPool, e.keys[0].value), "fx\\boom");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("not inside the folder \"sounds\""), std::string::npos);

    // Showing the key again adds nothing to the pool.
    const std::size_t size = e.stringPool.size();
    Tree().SelectItem(Child(Root(0), 1));
    Tree().SelectItem(Child(Root(0), 0));
    EXPECT_EQ(e.stringPool.size(), size);
    g_editorCore.soundsFolder.clear();
    g_editorCore.gameFolder.clear();
}

// The name of a file typed with '/' is stored in the Windows form, as the
// picker gives it; a string that names no file keeps its '/'. The edit keeps
// what was typed.
TEST_F(PropertyCurvesDlgTest, TypedFileNamesAreStoredWithBackslashes)
{
    // One case per sort of string: sound, particle system, mesh and entity name. The mesh keeps
    // its extension when typed, and the entity name is the one whose slash must survive.
    struct Case {
        std::uint32_t kind;
        const char* typed;
        const char* stored;
    } cases[] = {
        {kPropPlay2DSound, "fx/boom", "fx\\boom"},
        {kPropBeamTargetHitParticle, "sparks/hit", "sparks\\hit"},
        {kPropBindedMesh, "props/crate.msh", "props\\crate.msh"},
        {kPropBindedEntityName, "door/left", "door/left"},
    };
    for (const Case& c : cases) {
        EmitterRecord e;
        ASSERT_TRUE(InsertProperty(e, c.kind)); // with its first key
        dialog().LoadObjectParticleSystem(&e);
        Tree().SelectItem(Child(Root(0), 0));
        dialog().SetDlgItemText(IDC_STRING_VALUE, c.typed);
        EXPECT_EQ(PoolString(e.stringPool, e.keys[0].value), c.stored) << c.typed;
        // Only the stored string changes form. Rewriting the field as well would disturb the text
        // while it is being typed.
        EXPECT_EQ(Text(IDC_STRING_VALUE), c.typed);
        dialog().LoadObjectParticleSystem(nullptr);
    }
}

TEST_F(PropertyCurvesDlgTest, ExpandingAPropertyIsSavedWithTheSystem)
{
    g_editorCore.particleFolder = "particles";
    MakeRows({"fire"});
    EmitterRecord& e = AddEmitter(Row(0));
    // The two start with opposite flags, Opacity collapsed and Speed expanded, so that flipping
    // both tests each direction.
    e.properties = {{kPropOpacity, 0, 1}, {kPropSpeed, 1, 1, 0, 1}};
    e.keys = {NumberKey(0.0f, 1.0f), NumberKey(0.0f, 1.0f)};
    dialog().LoadObjectParticleSystem(&e);
    auto* widget = static_cast<QTreeWidget*>(Tree().GetWidget());
    widget->topLevelItem(0)->setExpanded(true); // as a click on its box does
    widget->topLevelItem(1)->setExpanded(false);
    EXPECT_EQ(e.properties[0].editorFlags, 1);
    EXPECT_EQ(e.properties[1].editorFlags, 0);
    ASSERT_TRUE(g_editorCore.SaveParticleSystem(0));
    // Loading replaces the row's emitters, so the dialog drops its record first. The checks after
    // it go through Emitter(0, 0) and no longer through e.
    dialog().LoadObjectParticleSystem(nullptr);
    g_editorCore.LoadParticleSystem(0);
    ASSERT_EQ(Row(0).emitterCount, 1);
    EXPECT_EQ(Emitter(0, 0).properties[0].editorFlags, 1);
    EXPECT_EQ(Emitter(0, 0).properties[1].editorFlags, 0);
    g_editorCore.particleFolder.clear();
}

} // namespace
