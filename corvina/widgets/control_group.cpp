/*
 * Owns a fixed array of controls, offers them pen events and clicks in slot order, and turns a
 * completed press or a click into the one selection, keeping selected and the controls' states in
 * step through Select, ClearSelection, SelectNext and SetDisabled.
 */
#include "corvina/widgets/control_group.h"

#include <new>

ControlGroup::ControlGroup() : items(NULL), count(0), selected(-1) {}

ControlGroup::~ControlGroup() {
    for (unsigned int i = 0; i < count; ++i) {
        delete items[i];
    }
    delete[] items;
}

BOOL ControlGroup::Init(int slotCount) {
    if (slotCount <= 0 || items != NULL) {
        return FALSE;
    }
    // The trailing () zero-initialises the slots, so every slot starts NULL and Add, the loops and
    // the destructor can test for NULL.
    items = new (std::nothrow) Control*[static_cast<unsigned int>(slotCount)]();
    if (items == NULL) {
        return FALSE;
    }
    count = static_cast<unsigned int>(slotCount);
    return TRUE;
}

BOOL ControlGroup::Add(Control* control) {
    if (control == NULL) {
        return FALSE;
    }
    for (unsigned int i = 0; i < count; ++i) {
        if (items[i] == NULL) {
            items[i] = control;
            return TRUE;
        }
    }
    return FALSE;
}

// Empty slots are stepped over everywhere, so a group that its owner did not fill completely is
// still safe to use.
int ControlGroup::SlotOf(int controlId) const {
    for (unsigned int i = 0; i < count; ++i) {
        if (items[i] != NULL && items[i]->id == controlId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Control* ControlGroup::FindById(int controlId) const {
    const int slot = SlotOf(controlId);
    return slot < 0 ? NULL : items[slot];
}

BOOL ControlGroup::PaintAll(HDC hdc) {
    for (unsigned int i = 0; i < count; ++i) {
        if (items[i] != NULL) {
            items[i]->Paint(hdc);
        }
    }
    return TRUE;
}

BOOL ControlGroup::PenDown(int x, int y) {
    for (unsigned int i = 0; i < count; ++i) {
        if (items[i] == NULL || !items[i]->PenDown(x, y)) {
            continue;
        }
        // Pressing the selected control itself keeps selected; its state becomes Pressed and the
        // pen-up marks it Selected again.
        if (static_cast<int>(i) != selected) {
            ClearSelection();
        }
        return TRUE;
    }
    return FALSE;
}

BOOL ControlGroup::PenUp(int x, int y) {
    BOOL completed = FALSE;
    for (unsigned int i = 0; i < count; ++i) {
        // The loop does not stop at a match, so every control gets the pen-up and can end its own
        // press.
        if (items[i] != NULL && items[i]->PenUp(x, y)) {
            Select(items[i]->id);
            completed = TRUE;
        }
    }
    return completed;
}

BOOL ControlGroup::Click(int controlId, BOOL silent) {
    Control* control = FindById(controlId);
    if (control == NULL) {
        return FALSE;
    }
    // A Disabled control is neither played nor selected, yet the call still returns TRUE because
    // the identifier exists.
    if (control->Click(silent)) {
        ClearSelection();
        Select(controlId);
    }
    return TRUE;
}

void ControlGroup::Unmark(int slot, BOOL repaint) {
    Control* control = items[slot];
    if (control != NULL && control->state != Disabled) {
        control->SetState(Normal, repaint);
    }
}

void ControlGroup::Select(int controlId, BOOL repaint) {
    const int slot = SlotOf(controlId);
    if (slot < 0 || items[slot]->state == Disabled) {
        return;
    }
    // Selecting the control that is already selected unmarks it to Normal and then marks it
    // Selected, painting twice with repaint.
    if (selected >= 0) {
        Unmark(selected, repaint);
    }
    selected = slot;
    items[slot]->SetState(Selected, repaint);
}

void ControlGroup::ClearSelection(BOOL repaint) {
    if (selected < 0) {
        return;
    }
    Unmark(selected, repaint);
    selected = -1;
}

void ControlGroup::SelectNext() {
    if (selected < 0 || count < 2) {
        return;
    }
    Unmark(selected, TRUE);
    // At most one round: when every control is Disabled (the selected one included) the selection
    // stays where it was.
    for (unsigned int step = 1; step <= count; ++step) {
        // Example with count 4 and selected 2: the slots tried are 3, 0, 1 and finally 2 itself,
        // which is taken again when it is the only one not Disabled.
        const unsigned int slot = (static_cast<unsigned int>(selected) + step) % count;
        Control* control = items[slot];
        if (control == NULL || control->state == Disabled) {
            continue;
        }
        selected = static_cast<int>(slot);
        control->SetState(Selected, TRUE);
        return;
    }
}

void ControlGroup::SetDisabled(int controlId, BOOL disabled) {
    Control* control = FindById(controlId);
    if (control == NULL) {
        return;
    }
    if (!disabled) {
        if (control->state == Disabled) {
            control->SetState(Normal, TRUE);
        }
        return;
    }
    if (control->state == Disabled) {
        return;
    }
    // When no other control can take over, SelectNext reselects this one; it is then set Disabled
    // while selected still names it, which is why Unmark leaves Disabled controls alone.
    if (control->state == Selected) {
        SelectNext();
    }
    control->SetState(Disabled, TRUE);
}
