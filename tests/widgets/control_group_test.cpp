// The control group: filling its slots, the pen through a real window, and the selection rules
// (taps, Select, SelectNext, SetDisabled, Click).
#include <memory>

#include "corvina/widgets/control_group.h"
#include "painted_states.h"
#include "widget_window.h"

namespace widget_testing {
namespace {

using Recorded = PaintedStates<Control>;

// Three 100 x 50 controls side by side: A (id 11), B (12), C (13).
class ControlGroupTest : public WidgetWindowTest {
protected:
    // Init must come before Add, since Add fails without slots. Control i is given id 11 + i and x
    // range 100*i to 100*i + 100. The test never frees the controls after adding them.
    void SetUp() override {
        WidgetWindowTest::SetUp();
        ASSERT_TRUE(group.Init(3));
        for (int i = 0; i < 3; ++i) {
            auto* control = new Recorded;
            const RECT place = {100 * i, 0, 100 * i + 100, 50};
            control->Create(11 + i, &place, window, NULL);
            ASSERT_TRUE(group.Add(control));
            controls[i] = control;
        }
        // The window's pen events go to the group rather than to any single control.
        onPenDown = [this](int x, int y) { group.PenDown(x, y); };
        onPenUp = [this](int x, int y) { group.PenUp(x, y); };
    }
    // The states in slot order A, B, C, for comparing against a whole expected row.
    std::vector<ControlState> States() const {
        return {controls[0]->state, controls[1]->state, controls[2]->state};
    }
    void ForgetPaints() {
        for (Recorded* control : controls) {
            control->painted.clear();
        }
    }
    // Sets the states without the group knowing, as owners may.
    void Force(std::vector<ControlState> states) {
        for (int i = 0; i < 3; ++i) {
            // SetState with FALSE changes the state without painting, and group.selected is left
            // as it was; the cases set it themselves.
            controls[i]->SetState(states[size_t(i)], FALSE);
        }
        ForgetPaints();
    }

    ControlGroup group;
    Recorded* controls[3] = {};
};

// Init refuses a count of zero or less and also refuses a second call. Add refuses null, and
// refuses any control when there are no slots or all slots are full.
TEST(ControlGroupSlots, InitAndAddRefuseWhatDoesNotFit) {
    ControlGroup group;
    EXPECT_FALSE(group.Add(nullptr));
    auto spare = std::make_unique<Control>();
    EXPECT_FALSE(group.Add(spare.get())); // no slots yet
    EXPECT_FALSE(group.Init(0));
    EXPECT_FALSE(group.Init(-2));
    ASSERT_TRUE(group.Init(2));
    EXPECT_FALSE(group.Init(5)); // the slots stay as they are
    EXPECT_EQ(group.count, 2u);
    EXPECT_EQ(group.selected, -1);

    Control* first = new Control;
    Control* second = new Control;
    first->id = 5;
    second->id = 5;
    // Two controls with the same id are both accepted, and FindById returns the one in the earlier
    // slot.
    EXPECT_TRUE(group.Add(first));
    EXPECT_TRUE(group.Add(second));
    EXPECT_FALSE(group.Add(spare.get())); // full: the caller keeps it
    EXPECT_EQ(group.items[0], first);
    EXPECT_EQ(group.items[1], second);
    EXPECT_EQ(group.FindById(5), first);
    EXPECT_EQ(group.FindById(6), nullptr);
}

TEST_F(ControlGroupTest, ATapMovesTheSelectionToTheTappedControl) {
    group.Select(11);
    ForgetPaints();

    // Pressing B clears the selection to -1 and shows A as Normal. The pen-up then selects B, at
    // index 1, and posts one tap with id 12.
    PenDownAt(150, 20); // on B while A is selected
    EXPECT_EQ(States(), (std::vector<ControlState>{Normal, Pressed, Normal}));
    EXPECT_EQ(group.selected, -1);
    PenUpAt(150, 20);
    EXPECT_EQ(States(), (std::vector<ControlState>{Normal, Selected, Normal}));
    EXPECT_EQ(group.selected, 1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, 12);
    EXPECT_EQ(commands[0].how, COMMAND_TAP);

    // A tap on the selected control itself: pressed, then selected again; nothing else changes.
    ForgetPaints();
    // A press on the control that is already selected keeps the index at 1 throughout. The control
    // is painted Pressed, then Normal, then Selected.
    PenDownAt(120, 40);
    EXPECT_EQ(group.selected, 1);
    PenUpAt(120, 40);
    std::vector<ControlState> shown;
    for (const Paint& paint : controls[1]->painted) {
        shown.push_back(paint.state);
    }
    EXPECT_EQ(shown, (std::vector<ControlState>{Pressed, Normal, Selected}));
    EXPECT_TRUE(controls[0]->painted.empty());
    EXPECT_TRUE(controls[2]->painted.empty());
    EXPECT_EQ(commands.size(), 2u);

    // A press that no control takes leaves the selection alone.
    PenDownAt(500, 300);
    PenUpAt(500, 300);
    EXPECT_EQ(States(), (std::vector<ControlState>{Normal, Selected, Normal}));
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(ControlGroupTest, SelectMarksOneEnabledControl) {
    group.Select(13);
    EXPECT_EQ(States(), (std::vector<ControlState>{Normal, Normal, Selected}));
    EXPECT_EQ(group.selected, 2);

    // Neither a disabled nor an unknown control is selected, and the selection stays.
    controls[0]->SetState(Disabled, FALSE);
    ForgetPaints();
    // Both calls are ignored, and the selected C is not repainted.
    group.Select(11);
    group.Select(99);
    EXPECT_EQ(States(), (std::vector<ControlState>{Disabled, Normal, Selected}));
    EXPECT_EQ(group.selected, 2);
    EXPECT_TRUE(controls[2]->painted.empty());

    // Selecting the selected control again paints it twice.
    group.Select(13);
    ASSERT_EQ(controls[2]->painted.size(), 2u);
    EXPECT_EQ(controls[2]->painted[0].state, Normal);
    EXPECT_EQ(controls[2]->painted[1].state, Selected);

    // ClearSelection leaves the disabled A as it is.
    group.ClearSelection();
    EXPECT_EQ(States(), (std::vector<ControlState>{Disabled, Normal, Normal}));
    EXPECT_EQ(group.selected, -1);
}

TEST_F(ControlGroupTest, SetDisabledMovesTheSelectionOnAndWraps) {
    struct Case {
        const char* name;
        std::vector<ControlState> before;
        int selectedBefore;
        int id;
        BOOL disabled;
        std::vector<ControlState> after;
        int selectedAfter;
    } cases[] = {
        {"selected B moves to C",
         {Normal, Selected, Normal},
         1,
         12,
         TRUE,
         {Normal, Disabled, Selected},
         2},
        {"selected C wraps to A",
         {Normal, Normal, Selected},
         2,
         13,
         TRUE,
         {Selected, Normal, Disabled},
         0},
        {"selected A skips disabled B",
         {Selected, Disabled, Normal},
         0,
         11,
         TRUE,
         {Disabled, Disabled, Selected},
         2},
        {"an unselected control",
         {Selected, Normal, Normal},
         0,
         13,
         TRUE,
         {Selected, Normal, Disabled},
         0},
        {"already disabled",
         {Selected, Normal, Disabled},
         0,
         13,
         TRUE,
         {Selected, Normal, Disabled},
         0},
        {"the last enabled one keeps the index",
         {Disabled, Selected, Disabled},
         1,
         12,
         TRUE,
         {Disabled, Disabled, Disabled},
         1},
        {"re-enabled", {Selected, Normal, Disabled}, 0, 13, FALSE, {Selected, Normal, Normal}, 0},
        {"re-enabling a selected one",
         {Selected, Normal, Normal},
         0,
         11,
         FALSE,
         {Selected, Normal, Normal},
         0},
        {"unknown identifier",
         {Selected, Normal, Normal},
         0,
         42,
         TRUE,
         {Selected, Normal, Normal},
         0},
    };
    // Each case starts from forced states and a forced index. When the selected control is
    // disabled, the selection moves to the next enabled slot, wrapping around: C at index 2 moves
    // to A at index 0. With no other enabled slot, the index stays where it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Force(c.before);
        group.selected = c.selectedBefore;
        group.SetDisabled(c.id, c.disabled);
        EXPECT_EQ(States(), c.after);
        EXPECT_EQ(group.selected, c.selectedAfter);
    }
}

TEST_F(ControlGroupTest, MovingTheSelectionNeverEnablesADisabledControl) {
    // The only enabled control was selected and then disabled: the group still names it.
    Force({Disabled, Selected, Disabled});
    group.selected = 1;
    group.SetDisabled(12, TRUE);
    ASSERT_EQ(group.selected, 1);
    // The selection names a disabled control, yet neither SelectNext nor ClearSelection turns it
    // back into Selected or Normal.
    group.SelectNext();
    EXPECT_EQ(States(), (std::vector<ControlState>{Disabled, Disabled, Disabled}));
    group.ClearSelection();
    EXPECT_EQ(States(), (std::vector<ControlState>{Disabled, Disabled, Disabled}));
    EXPECT_EQ(group.selected, -1);

    // The index is set straight to the disabled B; after C is re-enabled, Select(13) marks C and B
    // stays Disabled.
    group.selected = 1;
    group.SetDisabled(13, FALSE);
    group.Select(13);
    EXPECT_EQ(States(), (std::vector<ControlState>{Disabled, Disabled, Selected}));
}

TEST_F(ControlGroupTest, SelectNextNeedsASelectionAndTwoSlots) {
    // SelectNext does nothing without a selection; starting from C at index 2, it wraps to A at
    // index 0.
    group.SelectNext();
    EXPECT_EQ(States(), (std::vector<ControlState>{Normal, Normal, Normal}));
    group.Select(13);
    group.SelectNext();
    EXPECT_EQ(States(), (std::vector<ControlState>{Selected, Normal, Normal}));
    EXPECT_EQ(group.selected, 0);

    // With a single slot there is nowhere else to go, so SelectNext keeps the selection and paints
    // nothing.
    ControlGroup single;
    ASSERT_TRUE(single.Init(1));
    auto* only = new Recorded;
    only->Create(1, NULL, window, NULL);
    single.Add(only);
    single.Select(1);
    only->painted.clear();
    single.SelectNext();
    EXPECT_EQ(only->state, Selected);
    EXPECT_TRUE(only->painted.empty());
}

TEST_F(ControlGroupTest, ClickSelectsAnEnabledControlAndRefusesAnUnknownOne) {
    group.Select(11);
    // An unknown id returns FALSE.
    EXPECT_FALSE(group.Click(99, FALSE));

    controls[2]->SetState(Disabled, FALSE);
    ForgetPaints();
    // Clicking the disabled C still returns TRUE, but nothing is painted and the selection stays
    // at 0.
    EXPECT_TRUE(group.Click(13, FALSE));
    EXPECT_TRUE(controls[2]->painted.empty());
    EXPECT_EQ(group.selected, 0);

    EXPECT_TRUE(group.Click(12, FALSE));
    EXPECT_EQ(States(), (std::vector<ControlState>{Normal, Selected, Disabled}));
    // A silent click moves the selection to A but posts nothing. After Pump(0), the only posted
    // command is the click on B.
    EXPECT_TRUE(group.Click(11, TRUE));
    EXPECT_EQ(States(), (std::vector<ControlState>{Selected, Normal, Disabled}));
    Pump(0);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, 12);
    EXPECT_EQ(commands[0].how, COMMAND_CLICK);
}

} // namespace
} // namespace widget_testing
