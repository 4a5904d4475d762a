#pragma once

#include "app/show_request.h"

class QWidget;

// Shows the program's window the first time, as the launcher asked.
void showAsRequested(QWidget *window, pictoclip::ShowRequest request);
