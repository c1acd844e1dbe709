// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - a control's face shrunk until its text fits its room.
#pragma once

#include <QString>

class QWidget;

namespace kvl {

// Starting from the window's face, shrinks a control's face until its text
// fits the room the fixed layout gives it.
void fitFont(QWidget *w, const QString &text, int width, int height);

}  // namespace kvl
