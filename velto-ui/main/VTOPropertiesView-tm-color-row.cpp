// The text-motion colour row: text colour, background and outline, each a
// free colour with its slider or a line of preset colours.

#include "VTOPropertiesExtraUI.h"
#include "VTOPropertiesView.h"

#include "locale.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOColorDialogView.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

namespace {

// Builds up to three colour lines in one grid and stores what is changed in them. A line type runs
// through the code: 0 is text, 1 background, 2 outline. It is handed to the functions that build a
// line and comes back as the control's index property, by which StoreTMColor finds the key to
// write. Text and background show preset tiles when the settings hold a colour list for them, and
// otherwise a free colour with a slider. A preset pick also asks for a refresh of the page; the
// other changes just replace the stored object.
constexpr const char *k_tm_color_module = "main/property";

QLabel *tm_color_sub_label(const char *key)
{
	auto *label = new QLabel(lookup_text(key));
	label->setObjectName(QStringLiteral("subLabel"));
	return label;
}

void tm_color_step(const char *text)
{
	vto_ui_step(false, k_tm_color_module, text, "Click", __FILE__, __LINE__);
}

// Where a colour of a line type goes: its key and its log step.
void store_tm_line_color(obs_data_t *object, int type, long long color)
{
	switch (type) {
	case 0:
		obs_data_set_int(object, "text-color", color);
		// Text is the one line type that also records that its colour was changed.
		obs_data_set_bool(object, "text-color-change", true);
		tm_color_step("property window:text-color ");
		break;
	case 1:
		obs_data_set_int(object, "bk-color", color);
		tm_color_step("property window:bk-color ");
		break;
	case 2:
		obs_data_set_int(object, "outline-color", color);
		tm_color_step("property window:outline-color ");
		break;
	default:
		break;
	}
}

// A check box locked off says why on hover.
void explain_locked(QCheckBox *check)
{
	// The tip is limited to a box that is both disabled and unchecked; a locked box that is on
	// gets none. A null box is accepted.
	if (check && !check->isEnabled() && !check->isChecked())
		check->setToolTip(lookup_text("textmotion.background.tooltip"));
}

} // namespace

// Returns the header, or null without adding anything when the object has no colour settings.
QLabel *VTOPropertiesView::AddTMColorRow(obs_property_t *property, QFormLayout *layout)
{
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	if (!obs_data_get_bool(object, "is-color-settings"))
		return nullptr;
	auto *header = new QLabel(QString::fromUtf8(obs_property_description(property)));
	auto *grid = new QGridLayout;
	grid->setHorizontalSpacing(20);
	grid->setVerticalSpacing(10);

	if (obs_data_get_bool(object, "is-color")) {
		// An empty QGridLayout already reports one row, so the first line is placed in row 0.
		// Later lines take rowCount(), which is the first row not yet in use.
		const int row = grid->count() == 0 ? 0 : grid->rowCount() - 1;
		grid->addWidget(tm_color_sub_label("TextMotion.Text"), row, 0);
		const QString list = QString::fromUtf8(obs_data_get_string(object, "text-color-list"));
		if (list.isEmpty())
			AddColorLine(property, grid, nullptr, lookup_text("textmotion.opacity"), 0, true, 0);
		else
			AddTMColorListLine(property, grid, row, 0, obs_data_get_int(object, "text-color"), list);
	}
	if (obs_data_get_bool(object, "is-bk-color")) {
		const int row = grid->rowCount();
		const QString list = QString::fromUtf8(obs_data_get_string(object, "bk-color-list"));
		if (!list.isEmpty()) {
			grid->addWidget(tm_color_sub_label("textmotion.background"), row, 0);
			grid->setAlignment(Qt::AlignLeft);
			AddTMColorListLine(property, grid, row, 1, obs_data_get_int(object, "bk-color"), list);
		} else {
			auto *frame = new QFrame;
			frame->setObjectName(QStringLiteral("colorFrame"));
			QCheckBox *check = nullptr;
			// The check box comes back through the pointer and has to exist before AddColorLine,
			// which is given it along with the line.
			AddCheckBoxLine(&check, property, frame, 1, lookup_text("textmotion.background"),
					obs_data_get_bool(object, "is-bk-color-on"),
					obs_data_get_bool(object, "is-bk-init-color-on"));
			explain_locked(check);
			grid->addWidget(frame, row, 0);
			AddColorLine(property, grid, check, lookup_text("textmotion.opacity"), 1, true, 0);
		}
	}
	if (obs_data_get_bool(object, "is-outline-color")) {
		const int row = grid->rowCount();
		auto *frame = new QFrame;
		QCheckBox *check = nullptr;
		AddCheckBoxLine(&check, property, frame, 2, lookup_text("textmotion.outline"),
				obs_data_get_bool(object, "is-outline-color-on"),
				obs_data_get_bool(object, "is-outline-init-color-on"));
		grid->addWidget(frame, row, 0);
		// The outline's slider sets a thickness where the other two lines set an opacity; its
		// value is stored as outline-color-line.
		AddColorLine(property, grid, check, lookup_text("textmotion.thickness"), 2, false, 0);
	}
	auto *separator = new QFrame;
	separator->setObjectName(QStringLiteral("horiLine"));
	separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	// Each call asks for rowCount() anew: the spacer adds a row, so the separator lands in the one
	// below it. The separator comes last because it spans the columns that exist by then.
	grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0);
	grid->addWidget(separator, grid->rowCount(), 0, 1, grid->columnCount());

	layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
	layout->addRow(header);
	layout->addItem(new QSpacerItem(10, 27, QSizePolicy::Fixed, QSizePolicy::Fixed));
	layout->addRow(grid);
	return header;
}

void VTOPropertiesView::AddTMColorListLine(obs_property_t *property, QGridLayout *grid, int row, int type,
					   long long current, const QString &list)
{
	auto *box = new QHBoxLayout;
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(6);
	box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	// The layout is the group's parent, so the group goes away together with the line.
	auto *group = new QButtonGroup(box);
	group->setObjectName(QStringLiteral("colorListGroup"));
	group->setProperty("index", type);
	const QStringList items = list.split(QLatin1Char(','));
	for (int i = 0; i < items.size(); ++i) {
		bool ok = false;
		// An entry that is not a number converts to 0 and would match a stored colour of 0, so ok
		// is tested as well. With the list "255,65280" and 65280 stored, the second tile is the
		// checked one.
		const long long value = items.at(i).toLongLong(&ok);
		auto *tile = new BorderImageButton(group, type, items.at(i), i, ok && value == current, false);
		box->addWidget(tile);
	}
	box->addStretch();
	grid->addLayout(box, row, 1, 1, grid->columnCount());
	auto info = std::make_shared<VTOWidgetInfo>(this, property, group);
	connect(group, &QButtonGroup::buttonClicked, info.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(info);
	// The spacer takes a new row, so the next line, which starts at rowCount(), begins below it.
	grid->addItem(new QSpacerItem(10, 4, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0);
}

// Copies the stored object, applies the one change the control stands for and writes the copy
// back. Two paths return before writing: no tile checked, and no colour chosen in the dialog.
void VTOWidgetInfo::StoreTMColor(const char *name)
{
	auto *owner = static_cast<VTOPropertiesView *>(view);
	obs_data_t *settings = owner->GetSettings();
	OBSDataAutoRelease object = obs_data_get_obj(settings, name);
	OBSDataAutoRelease fresh = obs_data_create();
	// The copy replaces the whole object, so a flag, number or list that is not named in these
	// three loops would be lost.
	for (const char *key : {"is-color-settings", "is-color", "text-color-change", "is-text-color-alpha",
				"is-bk-color", "is-bk-color-on", "is-bk-init-color-on", "is-bk-color-alpha",
				"is-outline-color", "is-outline-color-on", "is-outline-init-color-on"})
		obs_data_set_bool(fresh, key, obs_data_get_bool(object, key));
	for (const char *key :
	     {"text-color", "text-color-alpha", "bk-color", "bk-color-alpha", "outline-color", "outline-color-line"})
		obs_data_set_int(fresh, key, obs_data_get_int(object, key));
	for (const char *key : {"text-color-list", "bk-color-list"})
		obs_data_set_string(fresh, key, obs_data_get_string(object, key));

	const QString kind = control->objectName();
	const QVariant index = control->property("index");
	if ((kind == QLatin1String("spinBox") || kind == QLatin1String("slider")) && index.isValid()) {
		static const char *const keys[] = {"text-color-alpha", "bk-color-alpha", "outline-color-line"};
		static const char *const steps[] = {"property window:text-color-alpha ",
						    "property window:bk-color-alpha ",
						    "property window:outline-color-line "};
		const int type = index.toInt();
		// The type indexes the two arrays above, so the range test keeps it inside them. A slider
		// of type 1 at 40 stores a bk-color-alpha of 40, and just the spin box logs the step.
		if (type >= 0 && type <= 2) {
			obs_data_set_int(fresh, keys[type], control->property("value").toInt());
			if (kind == QLatin1String("spinBox"))
				tm_color_step(steps[type]);
		}
	} else if (kind == QLatin1String("checkBox") && index.isValid()) {
		const bool on = qobject_cast<QCheckBox *>(control)->isChecked();
		// Text has no check box in this row, so type 0 is not handled.
		if (index.toInt() == 1) {
			obs_data_set_bool(fresh, "is-bk-color-on", on);
			tm_color_step("property window:is-bk-color ");
		} else if (index.toInt() == 2) {
			obs_data_set_bool(fresh, "is-outline-color-on", on);
			tm_color_step("property window:is-outline-color ");
		}
	} else if (kind == QLatin1String("colorListGroup")) {
		QAbstractButton *chosen = qobject_cast<QButtonGroup *>(control)->checkedButton();
		if (!chosen)
			return;
		store_tm_line_color(fresh, control->property("index").toInt(),
				    chosen->property("color").toString().toLongLong());
		obs_data_set_obj(settings, name, fresh);
		// The refresh is queued because the tile's click is still being handled, and rebuilding
		// the page now could delete the group that sent it. The object is stored first, so the
		// refresh reads the new colour.
		QMetaObject::invokeMethod(owner, "RefreshProperties", Qt::QueuedConnection);
		return;
	} else if (auto *label = qobject_cast<QLabel *>(control)) {
		// The dialog runs its own event loop, and the label may be destroyed while it is open. The
		// guard notices that; a cancelled dialog gives an invalid colour. In both cases nothing is
		// written.
		const QPointer<QLabel> guard(label);
		QColor color = VTOColorDialogView::getColor(QColor(label->text()), owner->parentWidget(),
							    QString::fromUtf8(obs_property_description(property)),
							    QColorDialog::ColorDialogOptions());
		if (!color.isValid() || !guard)
			return;
		// The colour is kept opaque because opacity is stored under a key of its own.
		color.setAlpha(255);
		label->setText(color.name(QColor::HexRgb));
		// A palette made from one colour works out a text colour that contrasts with it, so the
		// code stays readable on dark and light backgrounds. The label's text is also the colour
		// the dialog starts from next time.
		QPalette palette(color);
		label->setPalette(palette);
		label->setStyleSheet(QStringLiteral("font-weight: normal;background-color :%1; color: %2;")
					     .arg(palette.color(QPalette::Window).name(QColor::HexRgb))
					     .arg(palette.color(QPalette::WindowText).name(QColor::HexRgb)));
		store_tm_line_color(fresh, label->property("index").toInt(), ColorToSetting(color));
	}
	obs_data_set_obj(settings, name, fresh);
}
