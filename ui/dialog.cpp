/*
 * The dialog owns its elements in index order, with a hot-letter table of the same length. Run
 * loops until a result is set: under the mutex it repairs the focus and redraws the focused
 * element, then waits for an event without the lock. It makes mouse positions client-relative and
 * sends keys to HandleKey (focused element, then navigation, Enter/Esc, hot keys) and left-button
 * events to RouteMouse. Each group remembers its last focused member in its leader's LastFocused,
 * which SetFocus updates and MoveToGroup and RepairFocus return to. Any nonzero result ends Run.
 */
#include "ui/dialog.h"

#include <mutex>

#include "core/case_table.h"
#include "settings/settings.h"
#include "ui/exit_key.h"
#include "ui/help.h"
#include "ui/push_button.h"

Dialog::Dialog(int column, int line, int width, int height, Attribute attr, const Westring& title)
    : Win(column, line, width, height, attr, title), colours_{attr, Colour(kColourInputFields), Colour(kColourInputFields)} {}

Dialog::Dialog(int width, int height, Attribute attr, const Westring& title, int verticalShift)
    : Win(width, height, attr, title, verticalShift),
      colours_{attr, Colour(kColourInputFields), Colour(kColourInputFields)} {}

Dialog::~Dialog() {
  // The dialog owns every element in elements_ and deletes them here.
  for (DialogElement* element : elements_) delete element;
  elements_.clear();
  HideCursor();
}

DialogElement* Dialog::Element(int index) const noexcept {
  return index >= 0 && index < ElementCount() ? elements_[size_t(index)] : nullptr;
}

int Dialog::Attach(DialogElement* element) {
  elements_.push_back(element);
  // hotLetters_ grows with elements_, so an element index is also an index into it.
  hotLetters_.push_back(0);
  return ElementCount() - 1;
}

int Dialog::AddExitKey(KeyCode code) { return Add<ExitKey>(code)->Index(); }

int Dialog::AddButtons(int column, int line, int group, const TButtonDef* table) {
  int count = 0, total = 0;
  // A button is its visible label length plus 4 columns wide.
  for (const TButtonDef* b = table; b && b->code != 0; ++b, ++count)
    total += ParseHotKeyLabel(Westring(b->label)).text.Length() + 4;
  if (count == 0) return -1;
  total += 2 * (count - 1);
  // With "OK" and "Cancel", total = 6 + 10 + 2 = 18, and a 40-column client starts the row at x =
  // 11.
  int x = column < 0 ? (ClientWidth() - total) / 2 : column;
  const int y = line < 0 ? ClientHeight() + line : line;
  int first = -1;
  // A null or empty table has already returned -1 at count 0.
  for (const TButtonDef* b = table; b->code != 0; ++b) {
    PushButton* button = Add<PushButton>(x, y, first < 0 ? group : kSameGroup, Westring(b->label), b->code);
    if (first < 0) first = button->Index();
    // The two-column gap matches the 2 × (count - 1) added into total.
    x += button->Width() + 2;
  }
  return first;
}

int Dialog::DefaultButton() const noexcept {
  const int code = EnterResult();
  for (DialogElement* e : elements_)
    if (e->GetType() == kElementPushButton && static_cast<PushButton*>(e)->Code() == code) return e->Index();
  return -1;
}

void Dialog::SetColour(int index, Attribute attr) {
  if (index == 0) {
    SetAttr(attr);
  } else if (index == 1 || index == 2) {
    colours_[index] = attr;
    Redraw();
  }
}

void Dialog::SetHotLetter(int index, wchar_t letter) {
  if (index >= 0 && index < ElementCount()) hotLetters_[size_t(index)] = letter;
}

wchar_t Dialog::HotLetter(int index) const noexcept {
  return index >= 0 && index < ElementCount() ? hotLetters_[size_t(index)] : 0;
}

int Dialog::FindHotKey(const UIEvent& event) const {
  if (event.kind != UIEvent::kKey) return -1;
  const KeyCode code = event.code;
  for (DialogElement* e : elements_)
    if (e->HotKey() != 0 && e->HotKey() == code) return e->Index();
  long character = -1;
  if (code < kExtended) {
    character = long(code);
  } else if (code & kExtended) {
    character = GetEventCharacter(event);
  }
  // Other codes keep -1; the check also keeps the character within wchar_t.
  if (character < 1 || character > 0xFFFF) return -1;
  // Lower-cased because the table holds lower-case letters.
  const wchar_t letter = CaseToLower(wchar_t(character));
  for (int i = 0; i < ElementCount(); ++i)
    if (hotLetters_[size_t(i)] == letter) return i;
  return -1;
}

void Dialog::SetFocus(int index) {
  if (index < 0 || index >= ElementCount() || index == focus_) return;
  int target = index;
  if (!CanChangeFocus(focus_, target)) return;
  // The hook may have changed target, so range and sameness are checked again.
  if (target < 0 || target >= ElementCount() || target == focus_) return;
  const int old = focus_;
  focus_ = target;
  DialogElement* leader = elements_[size_t(elements_[size_t(target)]->GroupLeader())];
  const int previousLast = leader->LastFocused();
  leader->SetLastFocused(target);
  elements_[size_t(target)]->SetFocused(true);
  if (DialogElement* oldElement = Element(old)) oldElement->SetFocused(false);
  // The group's remembered member may still carry the focused flag (RepairFocus can set focus_
  // directly), so it is cleared unless it is the old or new focus.
  if (previousLast != target && previousLast != old) elements_[size_t(previousLast)]->SetFocused(false);
  FocusChanged();
  ScreenUpdate update;
  Redraw(old);
  Redraw(focus_);
  // The default button shows its mark only while Enter does not go to a
  // focused button.
  const int defaultButton = DefaultButton();
  // The default button is skipped when it was just redrawn as old or new focus.
  if (defaultButton != old && defaultButton != focus_) Redraw(defaultButton);
}

void Dialog::MoveInGroup(int direction) {
  const int count = ElementCount();
  DialogElement* focused = Element(focus_);
  if (!focused || direction == 0) return;
  const int leader = focused->GroupLeader();
  for (int step = 1; step < count; ++step) {
    // The double modulo wraps negative steps: with count 5, focus 0 and direction -1, step 1 gives
    // 4.
    const int i = ((focus_ + direction * step) % count + count) % count;
    // A group with no other enabled member leaves the focus unchanged.
    if (elements_[size_t(i)]->GroupLeader() == leader && elements_[size_t(i)]->IsEnabled()) {
      SetFocus(i);
      return;
    }
  }
}

void Dialog::MoveToGroup(int direction) {
  const int count = ElementCount();
  DialogElement* focused = Element(focus_);
  if (!focused || direction == 0) return;
  const int leader = focused->GroupLeader();
  for (int step = 1; step < count; ++step) {
    const int i = ((focus_ + direction * step) % count + count) % count;
    DialogElement* e = elements_[size_t(i)];
    if (e->GroupLeader() == leader || !e->IsEnabled()) continue;
    DialogElement* target = elements_[size_t(e->GroupLeader())];
    // A FocusFirst group is entered at its leader, any other at its remembered member.
    SetFocus(target->FocusFirst() ? target->Index() : target->LastFocused());
    // If the entry element is disabled, the focus steps on within that group.
    if (!elements_[size_t(focus_)]->IsEnabled()) MoveInGroup(direction);
    return;
  }
}

void Dialog::RepairFocus() {
  if (elements_.empty()) return;
  // An out-of-range focus is reset directly, without SetFocus or flag updates.
  if (focus_ < 0 || focus_ >= ElementCount()) focus_ = 0;
  const DialogElement* leader = elements_[size_t(elements_[size_t(focus_)]->GroupLeader())];
  // This keeps focus_ in step with the group leader's record.
  if (leader->LastFocused() != focus_) SetFocus(leader->LastFocused());
  if (!elements_[size_t(focus_)]->IsEnabled()) {
    MoveInGroup(1);
    // If no member of the group is enabled, the focus tries the next group.
    if (!elements_[size_t(focus_)]->IsEnabled()) MoveToGroup(1);
  }
}

void Dialog::Redraw(int index) {
  if (!IsShown()) return;
  ScreenUpdate update;
  if (index < 0) {
    for (DialogElement* e : elements_) e->Draw();
  } else if (DialogElement* e = Element(index)) {
    e->Draw();
  }
}

void Dialog::Draw() {
  if (!IsShown()) return;
  ScreenUpdate update;
  // Counted so that elements can tell a full redraw from a partial one.
  ++drawCount_;
  Win::Draw();
  for (DialogElement* e : elements_) e->Draw();
}

void Dialog::CommitAll() {
  for (DialogElement* e : elements_) e->Commit();
}

void Dialog::HandleKey(UIEvent& event) {
  if (DialogElement* focused = Element(focus_))
    if (focused->HandleEvent(event)) return;
  switch (event.code) {
    case KC_LEFT:
    case KC_UP:
      MoveInGroup(-1);
      return;
    case KC_RIGHT:
    case KC_DOWN:
      MoveInGroup(1);
      return;
    case KC_TAB:
      MoveToGroup(1);
      return;
    case KC_SHIFT_TAB:
      MoveToGroup(-1);
      return;
    case KC_ENTER:
      result_ = EnterResult();
      return;
    case KC_ESC:
    case KC_TERMINATE:
      result_ = 27;
      return;
    default:
      // Element(-1) is null, so a key with no hot-key owner falls through to F1.
      if (DialogElement* target = Element(FindHotKey(event))) {
        target->Activate();
      } else if (event.code == KC_F1) {
        // A dialog that does not answer F1 itself gets the help topic its
        // title names.
        ShowHelpForTitle(Title());
      }
      return;
  }
}

bool Dialog::RouteMouse(UIEvent& event) {
  int consumer = -1;
  // Elements are asked in index order and the first to consume wins.
  for (size_t i = 0; i < elements_.size() && consumer < 0; ++i) {
    DialogElement* e = elements_[i];
    // Disabled elements ignore the mouse.
    if (e->IsEnabled() && e->HandleEvent(event)) consumer = int(i);
  }
  // The press owner is -1 when nothing consumed the press.
  if (event.kind == UIEvent::kLeftPress || event.kind == UIEvent::kLeftDoubleClick) pressedElement_ = consumer;
  // This is cleared only after the elements have seen the release, so CheckBox can still compare
  // it.
  if (event.kind == UIEvent::kLeftRelease) pressedElement_ = -1;
  return consumer >= 0;
}

int Dialog::Run(int timeoutMs) {
  result_ = 0;
  pressedElement_ = -1;
  HideCursor();
  if (elements_.empty()) AddExitKey(KC_ESC);
  if (!IsShown()) Show();
  HideCursor();
  // A click outside cancels only as a whole: the press must have come to
  // this dialog too (not the one that opened it), and likewise for the
  // right click that accepts.
  bool leftPressOutside = false, rightPressed = false;
  for (;;) {
    {
      std::lock_guard<CMutex> hold(mutex_);
      ScreenUpdate update;
      RepairFocus();
      Redraw(focus_);
    }
    UIEvent event;
    GetDialogEvent(event, timeoutMs);
    if (event.kind == UIEvent::kTimeout) return 0;
    // Wheel events keep screen coordinates.
    if (event.IsMouse() && event.kind != UIEvent::kWheel) {
      event.column -= ClientLeft();
      event.line -= ClientTop();
    }
    std::lock_guard<CMutex> hold(mutex_);
    switch (event.kind) {
      case UIEvent::kKey:
        // A key between press and release breaks up an outside click.
        leftPressOutside = false;
        HandleKey(event);
        break;
      case UIEvent::kLeftPress:
      case UIEvent::kLeftDoubleClick:
      case UIEvent::kLeftRelease:
      case UIEvent::kLeftDrag: {
        const bool consumed = RouteMouse(event);
        const bool outside = !consumed && !InClient(event.column, event.line);
        // A press outside followed by a release outside cancels. A press inside that is released
        // outside does not.
        if (event.kind == UIEvent::kLeftRelease && outside && leftPressOutside) result_ = 27;
        // A jittering hand drags a little between press and release.
        if (event.kind != UIEvent::kLeftDrag) leftPressOutside = event.kind == UIEvent::kLeftPress && outside;
        break;
      }
      case UIEvent::kRightPress:
        rightPressed = true;
        break;
      case UIEvent::kRightRelease:
        // Only a right press this dialog saw lets the right release accept.
        if (rightPressed) result_ = EnterResult();
        rightPressed = false;
        break;
      default:
        break;
    }
    // A result set by an element (SetResult, a double click) ends the loop too.
    if (result_ != 0) return result_;
  }
}
