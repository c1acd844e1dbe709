// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the strip of an evaluated cycle, with its tone, in
// its view.
#include "app/draw_strip.h"

#include <chrono>

#include "app/store_cycle.h"
#include "platform/catalogue.h"
#include "strip/render_strip.h"
#include "strip/strip_geometry.h"

namespace kvl {
namespace {

constexpr int toneBeepHz = 450;
// Long enough to be heard as a sign of the cycle, short enough that the
// sampling loop it holds up is back before the next winding of the dial.
constexpr std::chrono::milliseconds toneBeepDuration{200};

}  // namespace

void drawStrip(Session &session) {
    PulseRecord &r = session.record;
    Platform &platform = session.platform;

    if (r.soundAvailable)
        platform.sound.playClip(r.nsiCount / 2);
    else
        platform.sound.beep(toneBeepHz, static_cast<int>(toneBeepDuration.count()));

    r.stripSlot = strip::nextSlot(r.stripSlot);
    const int slot = r.stripSlot;

    Picture *picture = platform.pictures.create(pic::stripImage(slot), strip::width, strip::height);
    if (!picture) return;
    renderStrip(*picture, r, slot, platform.clock.localDateTime());
    storeCycle(session);

    platform.controls.setPicture(ctl::stripView(slot), pic::stripImage(slot));
    platform.controls.setScrollInnerWidth(ctl::stripScrollArea, slot * strip::viewPitch);
    platform.controls.setScrollPosition(ctl::stripScrollArea, (slot - 1) * strip::viewPitch);
}

}  // namespace kvl
