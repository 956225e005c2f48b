// ControlGroup: a fixed number of controls of one window that are painted in one pass, get the pen
// in slot order, and of which at most one is Selected: the control last tapped stays marked.
#pragma once

#include "corvina/widgets/control.h"

class ControlGroup {
public:
    ControlGroup();
    // Destroys every control in a slot.
    virtual ~ControlGroup();

    // Makes count empty slots. FALSE for a count of 0 or less, when the slots cannot be allocated,
    // or when the group already has its slots (its controls are never dropped by a second Init).
    BOOL Init(int slotCount);
    // Puts the control into the first empty slot and takes ownership of it. FALSE, with ownership
    // staying with the caller, for no control, a group without slots, or a full group.
    BOOL Add(Control* control);
    // The first control, in slot order, with that identifier; NULL for none.
    Control* FindById(int controlId) const;
    BOOL PaintAll(HDC hdc);
    // Offers the pen to the controls in slot order; pressing another control than the selected
    // one clears the selection. TRUE when a control took the press.
    BOOL PenDown(int x, int y);
    // Every control gets the pen-up; each that completes a press is selected. TRUE when any did.
    BOOL PenUp(int x, int y);
    // Plays a tap on the control without the pen and selects it unless it is Disabled. FALSE only
    // for an identifier that no control has.
    BOOL Click(int controlId, BOOL silent);
    // Marks the control as the selected one; nothing for an unknown or Disabled control. Without
    // repaint the states change and their owner paints the controls (once each, after setting
    // everything else about them).
    void Select(int controlId, BOOL repaint = TRUE);
    void ClearSelection(BOOL repaint = TRUE);
    // Moves the selection to the next control, in slot order and wrapping around, that is not
    // Disabled. Nothing while none is selected or with fewer than two slots.
    void SelectNext();
    // Disables a control (the selection first moves on when it is the selected one) or re-enables
    // a Disabled one; a control in another state is left alone by re-enabling.
    void SetDisabled(int controlId, BOOL disabled);

    Control** items;    // slots, filled in order by Add; the group owns their controls
    unsigned int count; // number of slots
    int selected;       // slot of the selected control, -1 for none

private:
    int SlotOf(int controlId) const;
    // Returns a marked control to Normal. A Disabled one stays Disabled: when no other control
    // could take the selection over, `selected` may still name a control that was disabled
    // afterwards, and moving the selection must not enable it again.
    void Unmark(int slot, BOOL repaint);

    ControlGroup(const ControlGroup&) = delete;
    ControlGroup& operator=(const ControlGroup&) = delete;
};
