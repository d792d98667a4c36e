// The font row (a preview of the stored font and a button that opens the
// font dialog) and the group row (a box whose children form a form of their own).

#include "properties-view.hpp"

#include "locale.hpp"

#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOFontDialogView.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// The preview never grows past this (or the label's own size).
constexpr int k_preview_size_cap = 28;
} // namespace

// Lays the stored values over the font passed in, so what is missing keeps the caller's value. The
// flags only switch attributes on: a font that is already bold stays bold when the flag is absent,
// and callers that want a clean result must pass a fresh QFont.
void font_from_data(obs_data_t *font, QFont &qfont, bool limitSize)
{
	const char *face = obs_data_get_string(font, "face");
	const char *style = obs_data_get_string(font, "style");
	int size = int(obs_data_get_int(font, "size"));
	const uint32_t flags = uint32_t(obs_data_get_int(font, "flags"));
	// obs_data_get_string gives "" for a missing key: that is no face either.
	if (face && *face) {
		qfont.setFamily(QString::fromUtf8(face));
		qfont.setStyleName(QString::fromUtf8(style));
	}
	// A size of 0 stands for no stored size and keeps the font's own. With limitSize the cap is
	// the larger of 28 and that size: for a 9 point label a stored 72 becomes 28 and a stored 12
	// stays 12, while a 40 point label would allow 40.
	if (size != 0) {
		if (limitSize)
			size = std::min(size, std::max(qfont.pointSize(), k_preview_size_cap));
		qfont.setPointSize(size);
	}
	if (flags & OBS_FONT_BOLD)
		qfont.setWeight(QFont::Bold);
	if (flags & OBS_FONT_ITALIC)
		qfont.setItalic(true);
	if (flags & OBS_FONT_UNDERLINE)
		qfont.setUnderline(true);
	if (flags & OBS_FONT_STRIKEOUT)
		qfont.setStrikeOut(true);
}

// Shows the stored font on a label next to the button. The label, not the button, is registered as
// the row's widget, because PickFont casts that widget to QLabel to refresh the preview after a
// choice.
void OBSPropertiesView::AddFontRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	const char *name = obs_property_name(property);
	// face and style point into this object, so it has to stay referenced until the preview text
	// has been built from them.
	OBSDataAutoRelease font = obs_data_get_obj(settings, name);
	const char *face = obs_data_get_string(font, "face");
	const char *style = obs_data_get_string(font, "style");

	auto *button = new QPushButton;
	auto *preview = new QLabel;
	if (!obs_property_enabled(property)) {
		button->setEnabled(false);
		preview->setEnabled(false);
	}
	// Starts from the label's own font, so a setting without a face or size is previewed in the
	// look of the form.
	QFont shown = preview->font();
	font_from_data(font, shown, true);

	const QString toolTip = QString::fromUtf8(obs_property_long_description(property));
	button->setObjectName(QStringLiteral("fontButton"));
	button->setProperty("themeID", QStringLiteral("settingsButtons"));
	button->setText(lookup_text("Basic.PropertiesWindow.SelectFont"));
	button->setToolTip(toolTip);

	preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
	preview->setFont(shown);
	// The two-argument form of arg fills both places in one pass, so a percent sign followed by a
	// digit in a face name is not taken for another place.
	preview->setText(QStringLiteral("%1 %2").arg(QString::fromUtf8(face), QString::fromUtf8(style)));
	preview->setAlignment(Qt::AlignCenter);
	preview->setToolTip(toolTip);

	auto *box = new QHBoxLayout;
	box->setContentsMargins(0, 0, 0, 0);
	box->addWidget(preview);
	box->addWidget(button);

	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, preview);
	connect(button, SIGNAL(clicked()), info.get(), SLOT(ControlChanged()));

	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	if (!layout)
		return;
	// A last row type of 0 means nothing precedes this row. AddGroupRow resets it before each
	// child, so a font row inside a group gets this spacer wherever it stands.
	if (lastRowType == 0)
		layout->addItem(new QSpacerItem(10, 1, QSizePolicy::Fixed, QSizePolicy::Fixed));
	AddRowSpacing(OBS_PROPERTY_FONT, layout);
	layout->addRow(*label, box);
	// Focus is noted for the button, since a plain label does not take keyboard focus.
	NoteFocus(property, button);
}

// Returns true only when a new font has been written to the settings; a cancelled dialog or a
// vanished view gives false and changes nothing.
bool WidgetInfo::PickFont(const char *name)
{
	obs_data_t *settings = view->settings;
	OBSDataAutoRelease font = obs_data_get_obj(settings, name);
	// Without a stored font the dialog opens on the application's default font. The size is passed
	// on unlimited, since the cap is meant for the preview alone.
	QFont initial;
	if (font)
		font_from_data(font, initial, false);

	bool ok = false;
	const QFont chosen = VTOFontDialogView::getFont(
		&ok, initial, view, lookup_text("Basic.PropertiesWindow.SelectFont.WindowTitle"), {});
	// The dialog runs the event loop: the view or this row may be gone.
	if (!ok || !viewGuard)
		return false;

	// A new object replaces the stored one whole, so all four values must be set here, including
	// the flags when they are 0.
	OBSDataAutoRelease picked = obs_data_create();
	obs_data_set_string(picked, "face", chosen.family().toUtf8().constData());
	obs_data_set_string(picked, "style", chosen.styleName().toUtf8().constData());
	obs_data_set_int(picked, "size", chosen.pointSize());
	// Weights above medium, such as demi-bold, bold and black, all become the one bold flag. The
	// exact weight survives only through the style name.
	uint32_t flags = chosen.weight() > QFont::Medium ? OBS_FONT_BOLD : 0;
	// Oblique counts as italic too, because the flags have no separate value for it.
	flags |= chosen.style() != QFont::StyleNormal ? OBS_FONT_ITALIC : 0;
	flags |= chosen.underline() ? OBS_FONT_UNDERLINE : 0;
	flags |= chosen.strikeOut() ? OBS_FONT_STRIKEOUT : 0;
	obs_data_set_int(picked, "flags", flags);

	// The preview is repainted only while the row is still in the form, but the choice is stored
	// either way.
	if (auto *preview = qobject_cast<QLabel *>(widget); preview && InForm()) {
		// A fresh font is used instead of the label's current one, because font_from_data cannot
		// clear a bold or underline left by the previous choice.
		QFont shown;
		font_from_data(picked, shown, true);
		preview->setFont(shown);
		preview->setText(QStringLiteral("%1 %2").arg(chosen.family(), chosen.styleName()));
	}
	obs_data_set_obj(view->settings, name, picked);
	return true;
}

// Adds a box with a form of its own and sends each child through AddPropertyRow, which also allows
// groups within groups. The on or off state of the box is a boolean stored under the group's own
// name.
void OBSPropertiesView::AddGroupRow(obs_property_t *property, QFormLayout *layout)
{
	const char *name = obs_property_name(property);
	if (lastRowType != 0 && layout)
		layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
	const bool checked = obs_data_get_bool(settings, name);
	const obs_group_type groupType = obs_property_group_type(property);

	auto *container = new QWidget;
	container->setObjectName(QStringLiteral("innerGroupWidget"));
	auto *containerLayout = new QVBoxLayout(container);
	containerLayout->setContentsMargins(0, 15, 0, 0);

	auto *group = new QGroupBox(QString::fromUtf8(obs_property_description(property)));
	const bool checkable = groupType == OBS_GROUP_CHECKABLE;
	group->setCheckable(checkable);
	// A box without a checkbox counts as checked, whatever the settings hold. For a checkable one,
	// Qt disables the children while it is unchecked.
	group->setChecked(checkable ? checked : true);
	group->setAccessibleName(QStringLiteral("group"));
	group->setEnabled(obs_property_enabled(property));
	containerLayout->addWidget(group);

	auto *groupForm = new QFormLayout;
	groupForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
	group->setLayout(groupForm);

	// The children share lastRowType with the outer form. It is saved, set to 0 before each child
	// so that no child is spaced by its neighbour, and restored so the outer form's spacing goes
	// on as if the children had not been there.
	const int savedType = lastRowType;
	obs_properties_t *content = obs_property_group_content(property);
	for (obs_property_t *child = obs_properties_first(content); child; obs_property_next(&child)) {
		lastRowType = 0;
		AddPropertyRow(child, groupForm);
	}
	lastRowType = savedType;

	if (layout) {
		// Inserting at rowCount appends the container as a row without a label, spanning both
		// columns.
		layout->insertRow(layout->rowCount(), container);
		AddRowSpacing(OBS_PROPERTY_GROUP, layout);
	}
	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, group);
	// Connected after setChecked above, so building the form does not report a change.
	connect(group, SIGNAL(toggled(bool)), info.get(), SLOT(ControlChanged()));
}

// A group that cannot be unchecked is stored as true, and so is the case where the widget is not a
// group box.
void WidgetInfo::StoreGroupChecked(const char *name)
{
	auto *group = qobject_cast<QGroupBox *>(widget);
	const bool value = group && group->isCheckable() ? group->isChecked() : true;
	obs_data_set_bool(view->settings, name, value);
}
