// The group rows: radio buttons, push buttons, small number fields, image
// tiles and the audio visualizer's labelled fields, each item published by
// the source through the group accessors.

#include "VTOPropertiesExtraUI.h"
#include "VTOPropertiesView.h"

#include "log/log-wrappers.hpp"

#include <libobs-vto/group-kinds.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTORadioButtonGroup.h>
#include <libwidgetkit/VTOSpinBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Passed as the module name in both log lines of BoolGroupClicked.
constexpr const char *k_group_module = "main/property";
// Compared with GetSourceId(). The timer gets wrapped labels, its own spacing above a radio row,
// and a check in BoolGroupClicked that drops a click on the choice already stored.
constexpr const char *k_group_timer_source = "velto_timer_source";
constexpr const char *k_group_viewer_count_source = "velto_viewer_count_source";

// Null from an accessor becomes an empty string, so callers can hand the result straight to a
// widget or test it with isEmpty().
QString group_text(const char *text)
{
	return QString::fromUtf8(text ? text : "");
}

// The label is made without a parent; the form takes ownership when the caller passes it to
// addRow.
QLabel *group_form_label(obs_property_t *property, bool wrap)
{
	auto *label = new QLabel(group_text(obs_property_description(property)));
	label->setObjectName(QStringLiteral("formLabel"));
	label->setWordWrap(wrap);
	return label;
}

// The result is used as a divisor when grids place their items, so zero or a negative count from
// the source becomes 1, which stacks the items in a single column. A count of 3 stays 3.
int group_columns(int columns)
{
	return columns > 0 ? columns : 1;
}

} // namespace

// The setting under the property's name holds the index of the chosen item, and item i is checked
// when i equals it. A stored value outside 0 to count - 1 leaves the whole group unchecked. Each
// button gets its own VTOWidgetInfo, whose BoolGroupClicked reads the index back from the button.
void VTOPropertiesView::AddBoolGroup(obs_property_t *property, QFormLayout *layout)
{
	if (!layout)
		return;
	const char *name = obs_property_name(property);
	const long long current = obs_data_get_int(settings, name);
	const size_t count = vto_property_bool_group_item_count(property);
	// Leaves before any widget is made, so a group without items adds neither a row nor spacing.
	if (count == 0)
		return;
	const std::string sourceId = GetSourceId();
	auto *container = new QWidget;
	auto *box = new QHBoxLayout(container);
	box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	box->setSpacing(20);
	box->setContentsMargins(0, 0, 0, 0);
	auto *group = new VTORadioButtonGroup(box);
	for (size_t i = 0; i < count; ++i) {
		auto *button = new VTORadioButton(group_text(vto_property_bool_group_item_desc(property, i)), this);
		// With -1 QButtonGroup assigns negative ids of its own, so the button id is not the item
		// index. The index travels in the "idx" property below.
		group->addButton(button, -1);
		// Done before the toggled signal is connected, so showing the stored choice is not
		// reported as a change by the user.
		button->setChecked(static_cast<long long>(i) == current);
		button->setProperty("idx", int(i));
		button->setEnabled(vto_property_bool_group_item_enabled(property, i));
		if (const char *tip = vto_property_bool_group_item_tooltip(property, i)) {
			button->setToolTip(QString::fromUtf8(tip));
			if (!button->isEnabled())
				button->setAttribute(Qt::WA_AlwaysShowToolTips);
		}
		auto info = std::make_shared<VTOWidgetInfo>(this, property, button);
		// Slots run in the order they were connected, so UserOperation comes before
		// ControlChanged. The other rows here keep the same order.
		connect(button, &QAbstractButton::toggled, info.get(), &VTOWidgetInfo::UserOperation);
		connect(button, &QAbstractButton::toggled, info.get(), &VTOWidgetInfo::ControlChanged);
		// A connection does not own its receiver. The shared pointer in rows keeps the info alive
		// after this loop turn ends; without it the signals would be cut at once.
		rows.push_back(info);
		box->addWidget(button);
	}
	// These two sources get a fixed gap of 20 pixels above the row; other sources get the spacing
	// that belongs to the property type.
	const bool timer = sourceId == k_group_timer_source;
	if (timer || sourceId == k_group_viewer_count_source)
		layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
	else
		AddRowSpacing(vto_property_get_type(property), layout);

	QWidget *label = nullptr;
	const QString help = group_text(obs_property_long_description(property));
	// A long description turns the label into a small frame with the text and a help button that
	// carries the description as its tooltip. Without one a plain label is enough, and it wraps
	// just for the timer.
	if (!help.isEmpty()) {
		label = new QWidget;
		label->setObjectName(QStringLiteral("formLabelFrame"));
		auto *labelBox = new QHBoxLayout(label);
		labelBox->setSpacing(5);
		labelBox->setContentsMargins(0, 2, 0, 0);
		auto *text = new QLabel(group_text(obs_property_description(property)));
		text->setObjectName(QStringLiteral("formLabel"));
		text->setProperty("autoWidth", true);
		labelBox->addWidget(text);
		auto *helpBox = new QVBoxLayout;
		auto *helpButton = new QPushButton;
		helpButton->setObjectName(QStringLiteral("formLabelHelpButton"));
		helpButton->setToolTip(help);
		helpBox->addWidget(helpButton);
		labelBox->addLayout(helpBox);
		labelBox->addStretch();
	} else {
		label = group_form_label(property, timer);
	}
	layout->addRow(label, container);
}

// Makes one push button per item. Nothing is read from the settings, as a button has no state to
// restore; a click ends in ButtonGroupClicked, which finds its item through "idx". Unlike the
// radio group, an empty group still adds its label and spacing.
void VTOPropertiesView::AddButtonGroup(obs_property_t *property, QFormLayout *layout)
{
	if (!layout)
		return;
	auto *box = new QHBoxLayout;
	box->setSpacing(10);
	box->setContentsMargins(0, 0, 0, 0);
	const uint32_t flags = vto_property_get_flags(property);
	bool noHighlight = false;
	// Both calls hand over a counted reference, which the AutoRelease holders give back at the end
	// of the block. Without a source the items' own highlight flags stay in force.
	if (OBSSourceAutoRelease source = GetSource()) {
		OBSDataAutoRelease priv = obs_source_get_private_settings(source);
		noHighlight = obs_data_get_bool(priv, "set_default_highlight");
	}
	const size_t count = vto_property_button_group_item_count(property);
	for (size_t i = 0; i < count; ++i) {
		auto *button = new QPushButton(this);
		button->setText(group_text(vto_property_button_group_item_desc(property, i)));
		button->setEnabled(vto_property_button_group_item_enabled(property, i));
		auto info = std::make_shared<VTOWidgetInfo>(this, property, button);
		connect(button, &QAbstractButton::clicked, info.get(), &VTOWidgetInfo::UserOperation);
		connect(button, &QAbstractButton::clicked, info.get(), &VTOWidgetInfo::ControlChanged);
		rows.push_back(info);
		button->setProperty("themeID", QStringLiteral("settingsButtons"));
		button->setProperty("idx", int(i));
		// The source's private setting overrides the items: when it is true, no button is
		// highlighted, whatever the accessor says.
		button->setProperty("yellowText",
				    noHighlight ? false : vto_property_button_group_item_highlight(property, i));
		button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
		// With bit 0x10 set the buttons share one object name, so a style rule can treat them
		// alike. Otherwise the names count from 1: item 0 is "button1", item 1 is "button2".
		button->setObjectName((flags & 0x10) ? QStringLiteral("FixedButton")
						     : QStringLiteral("button%1").arg(i + 1));
		box->addWidget(button);
	}
	AddRowSpacing(vto_property_get_type(property), layout);
	layout->addRow(group_form_label(property, GetSourceId() == k_group_timer_source), box);
}

// One property stands for several numbers, each stored under its own key instead of the property's
// name. The key is kept on the spin box as "child_name", where StoreCustomGroupValue finds it. The
// caller must pass a valid label pointer; it receives the row's label, and stays untouched when
// there is no layout.
void VTOPropertiesView::AddCustomGroup(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	if (!layout)
		return;
	auto *box = new QHBoxLayout;
	box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	box->setSpacing(7);
	box->setContentsMargins(0, 0, 0, 0);
	const size_t count = vto_property_custom_group_item_count(property);
	for (size_t i = 0; i < count; ++i) {
		(void)vto_property_custom_group_item_type(property, i);
		int minimum = 0, maximum = 0, step = 1;
		vto_property_custom_group_item_int_params(property, i, &minimum, &maximum, &step, nullptr, nullptr);
		const char *key = nullptr, *subLabel = nullptr;
		vto_property_custom_group_item_params(property, i, &key, &subLabel, nullptr, nullptr, nullptr);
		auto *spin = new VTOSpinBox(this);
		spin->makeTextVCenter();
		spin->setObjectName(QStringLiteral("spinBox"));
		spin->setEnabled(true);
		spin->setSuffix(QString());
		// Must come before setValue, which clamps to the current range. With a range of 0 to 500 a
		// stored 800 shows as 500; with the spin box's default range of 0 to 99 a stored 300 would
		// show as 99.
		spin->setRange(minimum, maximum);
		spin->setSingleStep(step);
		spin->setToolTip(group_text(obs_property_long_description(property)));
		// Set before valueChanged is connected further down, so loading the form does not store
		// anything or count as a user operation.
		spin->setValue(int(obs_data_get_int(settings, key ? key : "")));
		spin->setProperty("child_name", group_text(key));
		auto info = std::make_shared<VTOWidgetInfo>(this, property, spin);
		rows.push_back(info);
		box->addWidget(spin);
		auto *sub = new QLabel(group_text(subLabel));
		sub->setObjectName(QStringLiteral("spinSubLabel"));
		box->addWidget(sub);
		connect(spin, &QSpinBox::valueChanged, info.get(), &VTOWidgetInfo::UserOperation);
		connect(spin, &QSpinBox::valueChanged, info.get(), &VTOWidgetInfo::ControlChanged);
	}
	AddRowSpacing(vto_property_get_type(property), layout);
	*label = new QLabel(group_text(obs_property_description(property)));
	layout->addRow(*label, box);
}

// The type picks both the spacing and the tile class, and the setting under the property's name
// holds the index of the chosen tile. The tiles share a single VTOWidgetInfo bound to the button
// group, because ImageGroupClicked asks the group which id is checked. The label pointer is
// written just when the row has a label, so callers must not count on it being set.
void VTOPropertiesView::AddImageGroup(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	if (!layout)
		return;
	const long long current = obs_data_get_int(settings, obs_property_name(property));
	auto *grid = new QGridLayout;
	grid->setHorizontalSpacing(10);
	grid->setContentsMargins(0, 0, 0, 0);
	QPointer<QButtonGroup> group = new QButtonGroup(grid);
	int rowCount = 0, columns = 0, type = 0;
	vto_property_image_group_params(property, &rowCount, &columns, &type);
	// Has to happen before the loop, which divides by this value.
	columns = group_columns(columns);
	switch (type) {
	case 0:
	case 4:
		grid->setHorizontalSpacing(12);
		grid->setVerticalSpacing(12);
		break;
	case 1:
		grid->setHorizontalSpacing(8);
		break;
	case 2:
		grid->setHorizontalSpacing(9);
		break;
	case 3:
		grid->setHorizontalSpacing(6);
		grid->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		break;
	// An unknown type keeps the horizontal spacing of 10 set above and gets plain ImageButton
	// tiles.
	default:
		break;
	}
	const size_t count = vto_property_image_group_item_count(property);
	for (size_t i = 0; i < count; ++i) {
		const QString url = group_text(vto_property_image_group_item_url(property, i));
		const bool checked = static_cast<long long>(i) == current;
		QPushButton *tile = nullptr;
		if (type == 3) {
			tile = new BorderImageButton(group, type, url, int(i), checked, true);
		} else if (type == 4) {
			auto *animated = new ImageAPNGButton(group, type, url, int(i), checked, QSize(157, 88));
			// Animated tiles are also listed in the view, so that it can reach them apart from the
			// grid.
			animatedTiles.append(animated);
			tile = animated;
		} else {
			tile = new ImageButton(group, type, url, int(i), checked);
		}
		tile->setProperty("name", group_text(vto_property_image_group_item_name(property, i)));
		// Fills row by row: with 3 columns, index 5 lands in row 1, column 2, both counted from 0.
		grid->addWidget(tile, int(i) / columns, int(i) % columns);
	}
	auto info = std::make_shared<VTOWidgetInfo>(this, property, group.data());
	connect(group.data(), &QButtonGroup::buttonClicked, info.get(), &VTOWidgetInfo::UserOperation);
	connect(group.data(), &QButtonGroup::buttonClicked, info.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(info);

	AddRowSpacing(vto_property_get_type(property), layout);
	// Without a label the grid spans both columns of the form, and *label keeps the value the
	// caller gave it.
	if (vto_property_get_flags(property) & VTO_PROPERTY_FLAG_NO_LABEL) {
		layout->addRow(grid);
	} else {
		*label = new QLabel(group_text(obs_property_description(property)));
		(*label)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
		layout->addRow(*label, grid);
	}
	// These two types get 4 more pixels below the grid.
	if (type == 1 || type == 3)
		layout->addItem(new QSpacerItem(10, 4, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

// Each item is a label, followed by a spin box if its type is 4, and takes one grid cell. The key
// sits on the spin box as "child_name" for StoreVisualizerValue. As with the image group, *label
// is set only when the row shows a label.
void VTOPropertiesView::AddVisualizerCustomGroup(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	if (!layout)
		return;
	auto *grid = new QGridLayout;
	grid->setHorizontalSpacing(20);
	grid->setVerticalSpacing(10);
	grid->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	grid->setContentsMargins(0, 0, 0, 0);
	int rowCount = 0, columns = 0;
	vto_property_visualizer_custom_group_params(property, &rowCount, &columns);
	columns = group_columns(columns);
	const size_t count = vto_property_visualizer_custom_group_item_count(property);
	for (size_t i = 0; i < count; ++i) {
		const char *key = nullptr, *text = nullptr;
		vto_property_visualizer_custom_group_item_params(property, i, &key, &text);
		auto *item = new QHBoxLayout;
		item->setContentsMargins(0, 0, 0, 0);
		item->setSpacing(20);
		auto *sub = new QLabel(group_text(text));
		sub->setObjectName(QStringLiteral("subLabel"));
		item->addWidget(sub);
		// Type 0 is meant for nothing yet: its label shows, the rest of the
		// group goes on (it used to end the whole row).
		if (vto_property_visualizer_custom_group_item_type(property, i) == 4) {
			auto *spin = new VTOSpinBox(this);
			spin->setObjectName(QStringLiteral("spinBox"));
			spin->setEnabled(obs_property_enabled(property));
			int minimum = 0, maximum = 0, step = 1;
			vto_property_visualizer_custom_group_item_int_params(property, &minimum, &maximum, &step, i);
			// The range goes first because setValue clamps to it.
			spin->setRange(minimum, maximum);
			spin->setSingleStep(step);
			if (const char *suffix = vto_property_visualizer_custom_group_item_int_suffix(property, i))
				spin->setSuffix(QString::fromUtf8(suffix));
			// An item without a key starts from 0, moved into the range if 0 lies outside it.
			spin->setValue(key ? int(obs_data_get_int(settings, key)) : 0);
			spin->setToolTip(group_text(obs_property_long_description(property)));
			spin->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
			spin->setProperty("idx", int(i));
			// StoreVisualizerValue ignores a spin box without this mark, so the two values must
			// stay equal.
			spin->setProperty("child_type", 4);
			spin->setProperty("child_name", group_text(key));
			auto info = std::make_shared<VTOWidgetInfo>(this, property, spin);
			rows.push_back(info);
			connect(spin, &QSpinBox::valueChanged, info.get(), &VTOWidgetInfo::UserOperation);
			connect(spin, &QSpinBox::valueChanged, info.get(), &VTOWidgetInfo::ControlChanged);
			// Connected last, so the view's own handler runs after ControlChanged.
			connect(spin, &QSpinBox::valueChanged, this, &VTOPropertiesView::OnIntValueChanged);
			item->addWidget(spin);
		}
		grid->addLayout(item, int(i) / columns, int(i) % columns);
	}
	AddRowSpacing(vto_property_get_type(property), layout);
	if (vto_property_get_flags(property) & VTO_PROPERTY_FLAG_NO_LABEL) {
		layout->addRow(grid);
	} else {
		*label = new QLabel(group_text(obs_property_description(property)));
		layout->addRow(*label, grid);
	}
}

// Returns false when the click was dropped and nothing was stored, true otherwise. The dropping
// applies to the timer source alone: with 2 stored, choosing item 2 again changes nothing, while
// another source would store 2 again and be told of the click. The info must belong to a
// VTOPropertiesView, since the cast is unchecked.
bool VTOWidgetInfo::BoolGroupClicked(const char *name)
{
	auto *owner = static_cast<VTOPropertiesView *>(view);
	const int idx = control->property("idx").toInt();
	if (owner->GetSourceId() == k_group_timer_source && idx == obs_data_get_int(owner->GetSettings(), name)) {
		log_info(false, k_group_module, __FILE__, __LINE__,
			 "PropertyOperation %s: %d ignored, because it's already on", name, idx);
		return false;
	}
	// The setting is written before the source is told, so a callback that reads these settings
	// finds the new index.
	obs_data_set_int(owner->GetSettings(), name, idx);
	log_info(false, k_group_module, __FILE__, __LINE__, "PropertyOperation %s: %d", name, idx);
	OBSSourceAutoRelease source = owner->GetSource();
	if (vto_property_bool_group_clicked(property, source, size_t(idx))) {
		SetViewInChange(false);
		// Queued, so that the refresh runs from the event loop and not inside the signal of a
		// button it may replace.
		QMetaObject::invokeMethod(owner, "RefreshProperties", Qt::QueuedConnection);
	}
	return true;
}

// Stores nothing and asks for no refresh: the click is passed to the source with the item's index,
// and the result of the call is not used.
void VTOWidgetInfo::ButtonGroupClicked()
{
	auto *owner = static_cast<VTOPropertiesView *>(view);
	const int idx = control->property("idx").toInt();
	OBSSourceAutoRelease source = owner->GetSource();
	vto_property_button_group_clicked(property, source, size_t(idx));
}

// The property name is ignored, because the property covers several settings and the spin box
// knows which one is its own.
void VTOWidgetInfo::StoreCustomGroupValue(const char *)
{
	auto *spin = qobject_cast<QSpinBox *>(control);
	if (!spin)
		return;
	// Held in a local so that constData() stays valid during the call below.
	const QByteArray key = spin->property("child_name").toString().toUtf8();
	obs_data_set_int(view->GetSettings(), key.constData(), spin->value());
}

// The control here is the button group and not a tile. QButtonGroup gives -1 as the checked id
// when nothing is checked, and that would be stored as it is.
void VTOWidgetInfo::ImageGroupClicked(const char *name)
{
	auto *group = qobject_cast<QButtonGroup *>(control);
	if (!group)
		return;
	auto *owner = static_cast<VTOPropertiesView *>(view);
	const int id = group->checkedId();
	obs_data_set_int(owner->GetSettings(), name, id);
	for (QAbstractButton *button : group->buttons()) {
		button->setProperty("checked", button == group->checkedButton());
		// Qt does not apply style rules again by itself when a property they select on changes, so
		// each tile's style is flushed after the update.
		vto_flush_style_recursive(button, -1);
	}
	OBSSourceAutoRelease source = owner->GetSource();
	if (vto_property_image_group_clicked(property, source, id))
		QMetaObject::invokeMethod(owner, "RefreshProperties", Qt::QueuedConnection);
}

// Works like StoreCustomGroupValue, but first makes sure that the spin box is one
// AddVisualizerCustomGroup marked with child type 4; anything else leaves the settings as they
// are.
void VTOWidgetInfo::StoreVisualizerValue(const char *)
{
	auto *spin = qobject_cast<QSpinBox *>(control);
	if (!spin || spin->property("child_type").toInt() != 4)
		return;
	const QByteArray key = spin->property("child_name").toString().toUtf8();
	obs_data_set_int(view->GetSettings(), key.constData(), spin->value());
}
