#pragma once

class QWidget;

// Gives `window`, a box or About not yet shown, no icon in its title bar:
// neither one of its own nor its owner's, nor one the system falls back to.
void leaveWithoutIcon(QWidget *window);
