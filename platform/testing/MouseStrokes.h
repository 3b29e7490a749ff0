// The mouse on a control's window, one event at a time, as the window system
// delivers it: a press first gives the keyboard to the control pressed, or
// to the nearest parent that takes the keyboard on a click (a field being
// left sees its exit before the press lands), then the press and the
// release reach the control, and a button clicks on its release. Tests
// click, wheel and close windows with it as a user does.
#pragma once

class TControl;
class TCustomForm;
class TPageControl;

// The left button pressed and released at the middle of Target.
void ClickControl(TControl* Target);
// The left button pressed and released on the tab of page Index of Pages.
void ClickTab(TPageControl* Pages, int Index);
// The wheel turned by Notches over the tabs of Pages (positive: away from
// the user, towards the tabs on the left).
void WheelOverTabs(TPageControl* Pages, int Notches);
// The close button of Form's window clicked: the window system asks the
// window to close.
void ClickCloseButton(TCustomForm* Form);
