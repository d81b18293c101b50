#pragma once
#include "platform/ui/Application.h"

// Makes the program's five windows, hidden, in their fixed order.
void CreateForms(platform::ui::Application &app);
