#pragma once

#include "app/show_request.h"

class ApplicationWindow;
class QWidget;

// Shows the program's window the first time, as the launcher asked. A
// program minimised with its `application` window is minimised there.
void showAsRequested(QWidget *window, pictoclip::ShowRequest request,
                     ApplicationWindow *application = nullptr);
