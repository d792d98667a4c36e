// The colour rows and the button rows of the properties view.

#include "properties-view.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"

#include <host-api/bgm-panel.h>
#include <host-api/cam-deck.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOColorDialogView.h>
#include <libwidgetkit/VTOStyle.h>

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr const char *k_module = "main/property";

// Half-transparent red gives "#80ff0000" with alpha and "#ff0000" without.
QString color_name(const QColor &color, bool alpha)
{
	return color.name(alpha ? QColor::HexArgb : QColor::HexRgb);
}

void style_color_label(QLabel *label, const QColor &color, bool alpha)
{
	// A palette built from a single colour also works out a text colour that contrasts with it,
	// which keeps the name readable on light and dark colours.
	const QPalette palette(color);
	label->setText(color_name(color, alpha));
	label->setPalette(palette);
	label->setStyleSheet(QStringLiteral("background-color :%1; color: %2;")
				     .arg(color_name(palette.color(QPalette::Window), alpha),
					  color_name(palette.color(QPalette::WindowText), alpha)));
}

bool is_color_checkbox(obs_property_t *property)
{
	return vto_property_get_type(property) == VTO_PROPERTY_COLOR_CHECKBOX;
}

// A colour with a checkbox keeps its number as "color_val" inside a nested object; a plain colour
// is stored directly under its name.
uint32_t read_color_value(obs_data_t *settings, obs_property_t *property, const char *name)
{
	if (is_color_checkbox(property)) {
		OBSDataAutoRelease sub = obs_data_get_obj(settings, name);
		return uint32_t(obs_data_get_int(sub, "color_val"));
	}
	return uint32_t(obs_data_get_int(settings, name));
}

} // namespace

// Red sits in the lowest byte and alpha in the highest, the reverse of the usual hex notation:
// 0xFF336699 is red 0x99, green 0x66, blue 0x33, shown as "#996633".
QColor ColorFromSetting(uint32_t value)
{
	return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF),
		      int((value >> 24) & 0xFF));
}

// The exact inverse of ColorFromSetting. The casts come before the shifts because an alpha of 255
// moved up 24 bits does not fit a signed int.
uint32_t ColorToSetting(const QColor &color)
{
	return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16) |
	       (uint32_t(color.alpha()) << 24);
}

void OBSPropertiesView::AddColorRow(obs_property_t *property, QFormLayout *layout, QLabel **label, bool alpha)
{
	auto *button = new QPushButton;
	auto *colorLabel = new QLabel;
	const char *name = obs_property_name(property);
	QColor color = ColorFromSetting(uint32_t(obs_data_get_int(settings, name)));
	if (!obs_property_enabled(property)) {
		button->setEnabled(false);
		colorLabel->setEnabled(false);
	}
	const QString longDesc = QString::fromUtf8(obs_property_long_description(property));
	button->setProperty("themeID", QStringLiteral("settingsButtons"));
	button->setText(lookup_text("Basic.PropertiesWindow.SelectColor"));
	button->setToolTip(longDesc);
	button->setStyleSheet(QStringLiteral("font-weight:bold;"));
	// A row without alpha shows its colour as opaque whatever the stored top byte holds.
	if (!alpha)
		color.setAlpha(255);

	colorLabel->setFrameStyle(QFrame::Sunken | QFrame::Panel);
	style_color_label(colorLabel, color, alpha);
	colorLabel->setAutoFillBackground(true);
	colorLabel->setAlignment(Qt::AlignCenter);
	colorLabel->setToolTip(longDesc);
	colorLabel->setObjectName(QStringLiteral("baseColorLabel"));

	auto *box = new QHBoxLayout;
	box->setContentsMargins(0, 0, 0, 0);
	box->addWidget(colorLabel);
	box->addSpacing(10);
	box->addWidget(button);

	// The info belongs to the colour label, not to the button that triggers it: ApplyPickedColor
	// later takes the label from the info to repaint it.
	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, colorLabel);
	connect(button, SIGNAL(clicked()), info.get(), SLOT(ControlChanged()));

	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	AddRowSpacing(vto_property_get_type(property), layout);
	if (layout)
		layout->addRow(*label, box);
	// After a rebuild the focus goes to the button, the part of the row that can be pressed.
	NoteFocus(property, button);
}

// Always answers false, as the chosen colour is stored and committed through the view and the
// caller has nothing left to do.
bool WidgetInfo::PickColor(const char *name, bool alpha)
{
	// The modal dialog runs the event loop: a rebuild may drop this row.
	const std::shared_ptr<WidgetInfo> self = shared_from_this();
	// Name and description are copied before the dialog opens, because a rebuild meanwhile may
	// free the property they come from.
	const QByteArray nameCopy(name);
	const QString description = QString::fromUtf8(obs_property_description(property));
	if (!viewGuard)
		return false;
	const QColor initial = ColorFromSetting(read_color_value(view->settings, property, name));
	QColor color = VTOColorDialogView::getColor(initial, view, description,
						    alpha ? QColorDialog::ShowAlphaChannel
							  : QColorDialog::ColorDialogOptions());
	// An invalid colour means the dialog was cancelled. The view itself may also have closed in
	// the meantime.
	if (!color.isValid() || !viewGuard)
		return false;
	if (!alpha)
		color.setAlpha(255);
	SetViewInChange(false);
	// Goes by name through the view, since the row that opened the dialog may have been replaced
	// by a new one.
	view->ApplyPickedColor(nameCopy, color, alpha);
	return false;
}

// Finds the row that now carries this name, repaints its label and stores the value. If the row is
// gone, or its widget is no label, nothing is stored.
void OBSPropertiesView::ApplyPickedColor(const QByteArray &name, const QColor &color, bool alpha)
{
	std::shared_ptr<WidgetInfo> found;
	for (const auto &info : rows) {
		const char *rowName = obs_property_name(info->Property());
		if (rowName && *rowName && name == rowName) {
			found = info;
			break;
		}
	}
	if (!found)
		return;
	auto *label = qobject_cast<QLabel *>(found->Widget());
	if (!label)
		return;
	style_color_label(label, color, alpha);
	const uint32_t value = ColorToSetting(color);
	if (is_color_checkbox(found->Property())) {
		// This is the object held inside the settings, not a copy, so writing to it changes the
		// settings. The wrapper gives back only the extra reference.
		OBSDataAutoRelease sub = obs_data_get_obj(settings, name.constData());
		if (sub)
			obs_data_set_int(sub, "color_val", value);
	} else {
		obs_data_set_int(settings, name.constData(), value);
	}
	// Committed on the row found here, so the delayed update belongs to a row that is still in the
	// form.
	found->CommitChange(name.constData());
}

QWidget *OBSPropertiesView::AddButtonRow(obs_property_t *property)
{
	const char *name = obs_property_name(property);
	const bool lens = IsLensSource();
	QString text = QString::fromUtf8(obs_property_description(property));
	// For this button the description is a lookup key and not text to show.
	if (lens && strcmp(name, "openVeltoLens") == 0)
		text = lookup_text(obs_property_description(property));
	auto *button = new QPushButton(text);
	button->setProperty("themeID", QStringLiteral("settingsButtons"));
	button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
	QWidget *result = AttachRowInfo(property, button, SIGNAL(clicked()));

	// The lens "activate" button gets a second button in front of it, and the holder of both is
	// returned for the form. The row info stays attached to "activate" alone.
	if (lens && strcmp(name, "activate") == 0) {
		QString program;
		// Only "activate" depends on the installed program. The open button stays usable, because
		// its handler offers the installation when the program is missing.
		button->setEnabled(vto_is_install_cam_deck(program));
		auto *holder = new QWidget(this);
		auto *box = new QHBoxLayout(holder);
		box->setContentsMargins(0, 0, 0, 0);
		box->setSpacing(10);
		auto *open = new QPushButton(lookup_text("main.property.velto.lens.open"));
		// Has no row info, so a click goes straight to the view and starts no settings update.
		open->setObjectName(QStringLiteral("openVeltoLens"));
		connect(open, &QPushButton::clicked, this, &OBSPropertiesView::OnOpenVeltoLensClicked);
		box->addWidget(open);
		box->addWidget(button);
		result = holder;
	}
	return result;
}

// A link button with a link asks and opens it, and does nothing else. A link button whose link is
// empty goes on as an ordinary button.
void WidgetInfo::PressButton(const char *name)
{
	obs_property_t *prop = property;
	if (obs_property_button_type(prop) == OBS_BUTTON_URL) {
		const char *urlText = obs_property_button_url(prop);
		if (urlText && *urlText) {
			const QUrl url(QString::fromUtf8(urlText), QUrl::StrictMode);
			// Only http and https pass; a "file:" link, for instance, is logged and dropped before
			// the user is asked.
			if (!url.isValid() ||
			    (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
				log_info(false, k_module, __FILE__, __LINE__,
					 "A button's link that is no web address was not opened");
				return;
			}
			if (!viewGuard)
				return;
			const QString text =
				lookup_text("Basic.PropertiesView.UrlButton.Text") + QStringLiteral("\n\n") +
				lookup_text("Basic.PropertiesView.UrlButton.Text.Url").arg(QString::fromUtf8(urlText));
			const auto answer = message_box_question(
				view->window(), lookup_text("Basic.PropertiesView.UrlButton.OpenUrl"), text,
				QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
			// Works on the local url alone, since the view may have gone while the question was
			// open.
			if (answer == QMessageBox::Yes)
				QDesktopServices::openUrl(url);
			return;
		}
	}

	// Each step below may rebuild the rows: a row that has left the form
	// does nothing more. The info itself lives until the handler ends.
	const std::shared_ptr<WidgetInfo> self = shared_from_this();
	const QPointer<OBSPropertiesView> owner = viewGuard;
	if (!owner)
		return;
	if (owner->GetSourceId() == "velto_bgm_source")
		vto_set_bgm_visible(true);
	if (InForm() && strcmp(name, "openVeltoLens") == 0)
		owner->OnOpenVeltoLensClicked();
	if (!InForm())
		return;
	// The property's callback answers true when the form must be rebuilt. InForm is tested after
	// it, so a callback that already caused a rebuild does not queue another.
	if (obs_property_button_clicked(prop, owner->GetObject()) && InForm()) {
		SetViewInChange(false);
		QMetaObject::invokeMethod(owner, "RefreshProperties", Qt::QueuedConnection);
	}
}

void OBSPropertiesView::OnOpenVeltoLensClicked()
{
	const std::string id = GetSourceId();
	QString program;
	if (!vto_is_install_cam_deck(program)) {
		ShowCamDeckInstallPrompt(this, id == "velto_lens_mobile");
		return;
	}
	// For the mobile source with index 1 the arguments are --display_control=top, --output_cam=1
	// and --active_tab=mobile. Index -1 leaves just the first, without the mobile tab.
	QStringList arguments{QStringLiteral("--display_control=top")};
	const int index = LensIndexOfSource();
	if (index != -1) {
		arguments << QStringLiteral("--output_cam=%1").arg(index);
		if (id == "velto_lens_mobile")
			arguments << QStringLiteral("--active_tab=mobile");
	}
	vto_open_cam_deck(arguments, this);
}

void PaintColorLabel(QLabel *label, uint32_t value, bool framed)
{
	if (!label)
		return;
	// The top byte is ignored: 0x00336699 is painted as solid "#996633" and not as transparent.
	QColor color = ColorFromSetting(value);
	color.setAlpha(255);
	const QPalette palette(color);
	if (framed)
		label->setFrameStyle(QFrame::Sunken | QFrame::Panel);
	label->setText(color.name(QColor::HexRgb));
	label->setPalette(palette);
	label->setStyleSheet(QStringLiteral("font-weight: normal;background-color :%1; color: %2;")
				     .arg(palette.color(QPalette::Window).name(QColor::HexRgb),
					  palette.color(QPalette::WindowText).name(QColor::HexRgb)));
	label->setAutoFillBackground(true);
	vto_flush_style(label);
}

// Descends through nested layouts. Spacers are passed over, and widgets other than labels named
// "colorLabel" are only switched on or off.
void SetColorLayoutEnabled(QLayout *layout, bool enabled)
{
	if (!layout)
		return;
	for (int i = 0; i < layout->count(); ++i) {
		QLayoutItem *item = layout->itemAt(i);
		if (QWidget *widget = item->widget()) {
			widget->setEnabled(enabled);
			auto *label = qobject_cast<QLabel *>(widget);
			if (!label || widget->objectName() != QLatin1String("colorLabel"))
				continue;
			// The label's text is the record of its colour and must stay a colour name. It is read
			// but never changed here, so enabling the layout again brings the real colour back,
			// black included.
			QString shown = label->text();
			// Black on the dark page would vanish when greyed.
			if (!enabled && shown == QLatin1String("#000000"))
				shown = QStringLiteral("#363636");
			const QPalette palette{QColor(shown)};
			label->setPalette(palette);
			// A disabled label uses the darker shade that the palette derived from the same
			// colour.
			const QColor background =
				enabled ? palette.color(QPalette::Window) : palette.color(QPalette::Dark);
			label->setStyleSheet(
				QStringLiteral("QLabel{border:solid 1px %1;font-weight: normal;background-color :%2; "
					       "color: %3;}")
					.arg(enabled ? QStringLiteral("#363636") : QStringLiteral("#2d2d2d"),
					     background.name(QColor::HexRgb),
					     palette.color(QPalette::WindowText).name(QColor::HexRgb)));
		} else if (QLayout *inner = item->layout()) {
			SetColorLayoutEnabled(inner, enabled);
		}
	}
}
