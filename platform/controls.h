// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window's controls, addressed by their number.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/colour.h"

namespace kvl {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Creation is used once, by buildMainWindow; everything else afterwards only
// shows, hides, enables, disables or gives new texts, states and pictures.
// Unknown numbers are ignored (setters) or read as empty / 0 (getters).
class Controls {
public:
    virtual ~Controls() = default;

    // --- creation -------------------------------------------------------
    // The one top-level window: fixed client size, centred, not resizable.
    virtual void createWindow(int clientWidth, int clientHeight, const std::string &title,
                              int iconPicture) = 0;
    virtual void createLabel(int id, Rect r, const std::string &text, std::optional<Rgb> front,
                             std::optional<Rgb> back) = 0;
    virtual void createButton(int id, Rect r, const std::string &text) = 0;
    // A push button that stays pressed until pressed again; state 1 when pressed.
    virtual void createToggle(int id, Rect r, const std::string &text) = 0;
    // Horizontal, a tick mark at every value.
    virtual void createTrackBar(int id, Rect r, int minimum, int maximum, int value) = 0;
    // Shows one picture at its natural size; the view takes the picture's size.
    // parent 0 is the window, otherwise the number of a scroll area.
    virtual void createImageView(int id, Rect r, int pictureNumber, int parent = 0) = 0;
    // Report style, single selection, grid lines.
    virtual void createList(int id, Rect r, Rgb front, Rgb back) = 0;
    virtual void addListColumn(int id, const std::string &title, int width) = 0;
    // Borderless viewport onto a larger inner area.
    virtual void createScrollArea(int id, Rect r, int innerWidth, int innerHeight,
                                  int scrollStep) = 0;
    virtual void setToolTip(int id, const std::string &text) = 0;
    // The numbers of a label's text stand centred under the ticks of the
    // given values of a track bar, one value per number, in their order.
    // Without it (and where this toolkit cannot) the text is shown as it is.
    virtual void alignScaleLabel(int labelId, int trackBarId, const std::vector<int> &values) {
        (void)labelId;
        (void)trackBarId;
        (void)values;
    }
    virtual void showWindow() = 0;
    // Releases every control and the window (shutDown).
    virtual void destroyAll() = 0;

    // --- operations -----------------------------------------------------
    virtual void setVisible(int id, bool visible) = 0;
    virtual void setEnabled(int id, bool enabled) = 0;
    virtual void setText(int id, const std::string &text) = 0;
    virtual std::string text(int id) const = 0;
    // Toggle: 1 pressed, 0 released. Track bar: its position.
    virtual void setState(int id, int state) = 0;
    virtual int state(int id) const = 0;
    // The view shows picture `pictureNumber` of the picture store as it is now.
    virtual void setPicture(int viewId, int pictureNumber) = 0;
    // Repaints one control at once, without waiting for window events; the
    // whole window for WindowEvent::windowItself.
    virtual void repaintNow(int id) = 0;
    virtual void setScrollInnerWidth(int id, int width) = 0;
    virtual void setScrollPosition(int id, int x) = 0;
    virtual void addListRow(int id, const std::vector<std::string> &cells) = 0;
};

}  // namespace kvl
