// The list rows of the properties view: combo boxes, editable combo boxes and
// radio lists, and the handler that writes the chosen item back.

#include "properties-view.hpp"

#include "locale.hpp"

#include <host-api/cam-deck.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTORadioButtonGroup.h>

#include <obs-compat/obs-compat.h>

#include <QAbstractItemView>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace {

// Values must be equal as a whole, so a stored "cam" does not select "cam 2" or "Cam".
constexpr Qt::MatchFlags k_exact = Qt::MatchExactly | Qt::MatchCaseSensitive;

} // namespace

// Must give the same QVariant type for a format as SettingAsListValue does. Finding the current
// item and checking the right radio button both rest on comparing the two results.
QVariant ListItemValue(obs_property_t *property, size_t index)
{
	switch (obs_property_list_format(property)) {
	case OBS_COMBO_FORMAT_INT:
		return QVariant::fromValue<qlonglong>(obs_property_list_item_int(property, index));
	case OBS_COMBO_FORMAT_FLOAT:
		return QVariant::fromValue<double>(obs_property_list_item_float(property, index));
	case OBS_COMBO_FORMAT_STRING:
		// QByteArray takes a copy, so the item's data does not depend on the property's string
		// staying alive.
		return QByteArray(obs_property_list_item_string(property, index));
	case OBS_COMBO_FORMAT_BOOL:
		return QVariant::fromValue<bool>(obs_property_list_item_bool(property, index));
	default:
		return QVariant();
	}
}

// With autoselect set, reads the value the source reports as actually in use instead of the one
// stored; the type returned is the same, so both can be looked up in one combo.
QVariant SettingAsListValue(obs_data_t *settings, const char *name, obs_combo_format format, bool autoselect)
{
	switch (format) {
	case OBS_COMBO_FORMAT_INT:
		return QVariant::fromValue<qlonglong>(autoselect ? obs_data_get_autoselect_int(settings, name)
								 : obs_data_get_int(settings, name));
	case OBS_COMBO_FORMAT_FLOAT:
		return QVariant::fromValue<double>(autoselect ? obs_data_get_autoselect_double(settings, name)
							      : obs_data_get_double(settings, name));
	case OBS_COMBO_FORMAT_STRING:
		return QByteArray(autoselect ? obs_data_get_autoselect_string(settings, name)
					     : obs_data_get_string(settings, name));
	case OBS_COMBO_FORMAT_BOOL:
		return QVariant::fromValue<bool>(autoselect ? obs_data_get_autoselect_bool(settings, name)
							    : obs_data_get_bool(settings, name));
	default:
		return QVariant();
	}
}

// A disabled item loses all its flags, and AddListRow later recognises it by exactly that. Giving
// it some other set of flags here would silence the row's warning.
void OBSPropertiesView::AppendListItem(QComboBox *combo, obs_property_t *property, size_t index)
{
	const QString text = QString::fromUtf8(obs_property_list_item_name(property, index));
	combo->addItem(text, ListItemValue(property, index));
	if (!obs_property_list_item_disabled(property, index))
		return;
	// By its index: a name can repeat (two cameras called alike), and only
	// the item just added is the disabled one.
	if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
		if (QStandardItem *item = model->item(combo->count() - 1))
			item->setFlags(Qt::NoItemFlags);
}

void OBSPropertiesView::AppendRadioItem(VTORadioButtonGroup *group, QFormLayout *layout, obs_property_t *property,
					const QVariant &current, size_t index)
{
	const QVariant value = ListItemValue(property, index);
	auto *button = new VTORadioButton(QString::fromUtf8(obs_property_list_item_name(property, index)));
	// Checked before the handler is connected, so showing the stored choice does not write it
	// back.
	button->setChecked(current == value);
	// StoreListValue reads this property from the checked button; the button's text is for
	// display.
	button->setProperty("value", value);
	// The id -1 lets the group assign one, as the value travels in the property and not in the id.
	group->addButton(button, -1);
	layout->addRow(button);
}

// Radio and editable lists return early and leave warning as the caller set it. A plain list sets
// it when the stored value selects a disabled item, such as a device that is listed but cannot be
// used.
QWidget *OBSPropertiesView::AddListRow(obs_property_t *property, bool &warning)
{
	const char *name = obs_property_name(property);
	const obs_combo_type type = obs_property_list_type(property);
	const obs_combo_format format = obs_property_list_format(property);
	const size_t count = obs_property_list_item_count(property);
	const QVariant current = SettingAsListValue(settings, name, format);

	if (type == OBS_COMBO_TYPE_RADIO) {
		auto *holder = new QWidget;
		auto *group = new VTORadioButtonGroup(holder);
		auto *layout = new QFormLayout(holder);
		layout->setContentsMargins(0, 0, 0, 0);
		for (size_t i = 0; i < count; ++i)
			AppendRadioItem(group, layout, property, current, i);
		if (count > 0) {
			// The row is tied to the first button, through which StoreListValue reaches the group
			// and its checked button. An empty list has no first button, hence the test on count.
			std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, group->buttons().first());
			connect(group, &VTORadioButtonGroup::buttonClicked, info.get(), &WidgetInfo::ControlChanged);
		}
		return holder;
	}

	auto *combo = new VTOComboBox;
	combo->view()->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	for (size_t i = 0; i < count; ++i)
		AppendListItem(combo, property, i);

	if (type == OBS_COMBO_TYPE_EDITABLE) {
		combo->setEditable(true);
		combo->setMaxVisibleItems(40);
		combo->setToolTip(QString::fromUtf8(obs_property_long_description(property)));
		// A stored string is shown even when no item carries it, since free text is allowed. The
		// other formats go by the matching item's data.
		if (format == OBS_COMBO_FORMAT_STRING) {
			combo->lineEdit()->setText(QString::fromUtf8(current.toByteArray()));
		} else {
			const int found = combo->findData(current, Qt::UserRole, k_exact);
			if (found != -1)
				combo->setCurrentIndex(found);
		}
		return AttachRowInfo(property, combo, SIGNAL(editTextChanged(const QString &)));
	}

	// Adding the first item already made it current, so without a match the combo shows item 0
	// while the settings hold something else. The last step of this method settles that
	// difference.
	const int idx = combo->findData(current, Qt::UserRole, k_exact);
	if (idx != -1)
		combo->setCurrentIndex(idx);

	if (obs_data_has_autoselect_value(settings, name)) {
		const QVariant autoselect = SettingAsListValue(settings, name, format, true);
		const int autoIdx = combo->findData(autoselect, Qt::UserRole, k_exact);
		// The label is joined only when both values are listed and differ: with item 0 stored and
		// item 2 in use, item 0's text names both. Its data stays as it was, so what gets stored
		// does not change.
		if (idx != -1 && autoIdx != -1 && autoIdx != idx)
			combo->setItemText(idx, lookup_text("Basic.PropertiesWindow.AutoSelectFormat")
							.arg(combo->itemText(idx), combo->itemText(autoIdx)));
	}

	auto *model = qobject_cast<QStandardItemModel *>(combo->model());
	warning = idx != -1 && model && model->item(idx) && model->item(idx)->flags() == Qt::NoItemFlags;

	// Connected after the stored item is selected, or building the row would count as an edit.
	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, combo);
	connect(combo, SIGNAL(currentIndexChanged(int)), info.get(), SLOT(ControlChanged()));

	bool emptied = false;
	QString program;
	if (IsLensSource() && !vto_is_install_cam_deck(program)) {
		// Emptying is part of building the row, not an edit to commit.
		const QSignalBlocker blocker(combo);
		combo->clear();
		combo->setEnabled(false);
		// The disabled item that may have raised the warning has just been cleared away.
		warning = false;
		emptied = true;
	}

	// A stored value that no item carries: the first item becomes the value.
	if (count > 0 && idx == -1 && !emptied)
		info->ControlChanged();
	return combo;
}

void WidgetInfo::StoreListValue(const char *name)
{
	const obs_combo_format format = obs_property_list_format(property);
	const obs_combo_type type = obs_property_list_type(property);
	QVariant value;
	auto *combo = qobject_cast<QComboBox *>(widget);
	// The widget here is the first button, not necessarily the checked one, so the value has to
	// come from the group.
	if (type == OBS_COMBO_TYPE_RADIO) {
		auto *button = qobject_cast<QAbstractButton *>(widget);
		QButtonGroup *group = button ? button->group() : nullptr;
		if (group && group->checkedButton())
			value = group->checkedButton()->property("value");
	} else if (type == OBS_COMBO_TYPE_EDITABLE) {
		// The typed text is what counts, converted below by the list's format: "12" in an integer
		// list is stored as 12.
		if (combo)
			value = combo->currentText().toUtf8();
	} else {
		// An emptied combo has no current item; returning here leaves the stored value as it is.
		if (!combo || combo->currentIndex() == -1)
			return;
		value = combo->currentData(Qt::UserRole);
	}

	switch (format) {
	case OBS_COMBO_FORMAT_INT:
		obs_data_set_int(view->settings, name, value.toLongLong());
		break;
	case OBS_COMBO_FORMAT_FLOAT:
		obs_data_set_double(view->settings, name, value.toDouble());
		break;
	case OBS_COMBO_FORMAT_STRING: {
		obs_data_set_string(view->settings, name, value.toByteArray().constData());
		const std::string id = view->GetSourceId();
		// Limited to plain lists, where a change is a finished choice; an editable list reports
		// each keystroke. The setting is written before the program is opened.
		if (strcmp(name, "video_device_id") == 0 && (view->IsLensSource() || id == "dshow_input") && combo &&
		    type == OBS_COMBO_TYPE_LIST)
			OpenCamDeckForDevice(combo->currentText(), id == "dshow_input", id == "velto_lens_mobile");
		break;
	}
	case OBS_COMBO_FORMAT_BOOL:
		// NaN is not 0, so it counts as true.
		obs_data_set_bool(view->settings, name, value.toDouble() != 0.0);
		break;
	default:
		break;
	}
}

// Does nothing when the program is not installed or the name is not one of the three lenses. The
// index is passed on zero-based, so "VELTO Lens 2" gives --output_cam=1.
void WidgetInfo::OpenCamDeckForDevice(const QString &deviceName, bool webcam, bool mobile)
{
	(void)webcam;
	(void)mobile;
	QString program;
	if (!vto_is_install_cam_deck(program))
		return;
	const int index = LensIndexOfDeviceName(deviceName);
	if (index == -1)
		return;
	vto_open_cam_deck({QStringLiteral("--display_control=keep"), QStringLiteral("--output_cam=%1").arg(index)},
			  view);
}
