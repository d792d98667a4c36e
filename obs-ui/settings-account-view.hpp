#pragma once
// The account section at the top of the settings dialog's General page. The
// studio registers its section when its library loads; a dialog of the base
// alone keeps the form's empty place there.

#include <functional>

class QWidget;
class Ui_OBSBasicSettings;

using settings_account_view_maker = std::function<QWidget *(QWidget *parent)>;
void set_settings_account_view_maker(settings_account_view_maker maker);

// The form in content, with the registered section in the account view's place.
void setup_settings_form(Ui_OBSBasicSettings &ui, QWidget *content);
