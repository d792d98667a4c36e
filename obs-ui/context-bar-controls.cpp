// The context bar's tool bars for the engine's own source kinds, and the
// table that says which kind gets which.

#include "context-bar-controls.hpp"

#include "locale.hpp"
#include "properties-view.hpp"
#include "qt-wrappers.hpp"

#include <libwidgetkit/VTOColorDialogView.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOFontDialogView.h>
#include <libwidgetkit/VTOStyle.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include <cstring>

namespace {

// Object name, height and layout of a bar's row.
QHBoxLayout *ctxbar_form(QWidget *root, const char *name, int spacing)
{
	// A name given earlier is kept.
	if (root->objectName().isEmpty())
		root->setObjectName(QString::fromLatin1(name));
	root->setMinimumHeight(22);
	// Built on root, the layout is installed at once, so the constructors need no setLayout.
	auto *layout = new QHBoxLayout(root);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(spacing);
	return layout;
}

// Falls back to the bare key when the module isn't loaded.
QString ctxbar_module_text(const char *module, const char *key)
{
	obs_module_t *found = obs_get_module(module);
	return QString::fromUtf8(found ? obs_module_get_locale_text(found, key) : key);
}

// Empty when there are no properties or none of this name; the color dialogs use it as their
// title.
QString ctxbar_description(obs_properties_t *props, const char *name)
{
	obs_property_t *property = props ? obs_properties_get(props, name) : nullptr;
	return property ? QString::fromUtf8(obs_property_description(property)) : QString();
}

// The list's entries as items with their values as data; the index of the
// entry equal to current (the last of equal ones), -1 when none is.
int ctxbar_fill_list(QComboBox *combo, obs_property_t *list, const QVariant &current)
{
	int found = -1;
	const size_t count = obs_property_list_item_count(list);
	for (size_t i = 0; i < count; ++i) {
		const QVariant value = ListItemValue(list, i);
		combo->addItem(QString::fromUtf8(obs_property_list_item_name(list, i)), value);
		// The result is a row of the combo box, not of the list; the two differ when the box
		// already held items.
		if (value == current)
			found = combo->count() - 1;
	}
	return found;
}

void ctxbar_load_combo(QComboBox *combo, obs_source_t *source, obs_properties_t *props, const char *name)
{
	obs_property_t *list = props ? obs_properties_get(props, name) : nullptr;
	if (!list)
		return;
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	// Read in the list's own format, so that it can be compared with the values of the entries.
	const QVariant current = SettingAsListValue(settings, name, obs_property_list_format(list));
	// Filling the box and choosing the row would otherwise run on_device_currentIndexChanged,
	// which writes the setting back and adds an undo entry without any user action. The block
	// lasts until the function returns.
	const QSignalBlocker blocker(combo);
	// Turns a combo row back into a list index: with 2 items already present, a match at list
	// entry 3 is row 5, and 5 - 2 = 3.
	const int offset = combo->count();
	int index = ctxbar_fill_list(combo, list, current);
	// The saved value isn't in the list, as with a device that is unplugged. A placeholder without
	// a value takes row 0 and is chosen, while the source's setting stays untouched.
	if (index == -1) {
		combo->insertItem(0, lookup_text("Basic.Settings.Audio.UnknownAudioDevice"), QVariant());
		index = 0;
		set_combo_item_enabled(combo, 0, false);
	} else if (obs_property_list_item_disabled(list, size_t(index - offset))) {
		set_combo_item_enabled(combo, index, false);
	}
	combo->setCurrentIndex(index);
}

// Only the property, with the chosen item's value in the list's own type.
void ctxbar_apply_choice(QComboBox *combo, obs_source_t *source, obs_properties_t *props, int index, const char *name)
{
	obs_property_t *list = props ? obs_properties_get(props, name) : nullptr;
	const QVariant value = combo->itemData(index);
	OBSDataAutoRelease changed = obs_data_create();
	// Without the property the format is unknown and the value is written as a string.
	switch (list ? obs_property_list_format(list) : OBS_COMBO_FORMAT_STRING) {
	case OBS_COMBO_FORMAT_INT:
		obs_data_set_int(changed, name, value.toLongLong());
		break;
	case OBS_COMBO_FORMAT_FLOAT:
		obs_data_set_double(changed, name, value.toDouble());
		break;
	default:
		// The temporary byte array lives until the end of the statement, and libobs copies the
		// string within the call.
		obs_data_set_string(changed, name, value.toByteArray().constData());
		break;
	}
	// The update merges into the source's settings, so keys absent from the object keep their
	// values.
	obs_source_update(source, changed);
}

// Compares just the first 15 characters, the length of the plain id, so a versioned id such as
// "text_ft2_source_v2" matches too.
bool ctxbar_is_freetype(obs_source_t *source)
{
	const char *id = obs_source_get_id(source);
	return id && strncmp(id, "text_ft2_source", 15) == 0;
}

void ctxbar_paint_swatch(QLabel *label, const QColor &color)
{
	// Qt derives the whole palette from this one color, including a window text color that stays
	// readable on it. The label's text and style sheet leave out alpha: half-transparent red shows
	// as #ff0000.
	const QPalette palette(color);
	label->setFrameStyle(QFrame::NoFrame);
	label->setText(color.name(QColor::HexRgb));
	label->setPalette(palette);
	label->setStyleSheet(QStringLiteral("background-color :%1; color: %2;")
				     .arg(palette.color(QPalette::Window).name(QColor::HexRgb),
					  palette.color(QPalette::WindowText).name(QColor::HexRgb)));
	label->setAutoFillBackground(true);
	label->setAlignment(Qt::AlignCenter);
	vto_flush_style(label);
}

// For bars that are complete once constructed.
template<typename Toolbar> SourceToolbarFactory ctxbar_factory()
{
	return [](QWidget *host, OBSSource source) -> QWidget * { return new Toolbar(host, source); };
}

// For the bars with a list. PrepareList is virtual and can't reach the derived class from the base
// constructor, so it runs here, after construction. A list bar made by ctxbar_factory would stay
// empty and keep its Activate button.
template<typename Toolbar> SourceToolbarFactory ctxbar_list_factory()
{
	return [](QWidget *host, OBSSource source) -> QWidget * {
		auto *toolbar = new Toolbar(host, source);
		toolbar->PrepareList();
		return toolbar;
	};
}

} // namespace

void register_builtin_source_toolbars()
{
	// The device, game and application-audio capture kinds have no source
	// on this system; their ids stay out of the table.
	const std::pair<const char *, SourceToolbarFactory> table[] = {
		{"browser_source", ctxbar_factory<BrowserToolbar>()},
		{"pulse_input_capture", ctxbar_list_factory<AudioCaptureToolbar>()},
		{"pulse_output_capture", ctxbar_list_factory<AudioCaptureToolbar>()},
		{"alsa_input_capture", ctxbar_list_factory<AudioCaptureToolbar>()},
		{"xcomposite_input", ctxbar_list_factory<WindowCaptureToolbar>()},
		{"xshm_input", ctxbar_list_factory<DisplayCaptureToolbar>()},
		{"image_source", ctxbar_factory<ImageSourceToolbar>()},
		{"color_source", ctxbar_factory<ColorSourceToolbar>()},
		{"text_ft2_source", ctxbar_factory<TextSourceToolbar>()},
		{"text_gdiplus", ctxbar_factory<TextSourceToolbar>()},
		{"velto_region_source", ctxbar_factory<RegionCaptureToolbar>()},
		{"velto_timer_source", ctxbar_factory<TimerSourceToolbar>()},
		{"velto_chatv2_source", ctxbar_factory<ChatTemplateSourceToolbar>()},
	};
	for (const auto &[id, factory] : table)
		if (!has_source_toolbar(id))
			register_source_toolbar(id, factory);
}

BrowserToolbar::BrowserToolbar(QWidget *parent, OBSSource source) : SourceToolbar(parent, source)
{
	QHBoxLayout *layout = ctxbar_form(this, "BrowserSourceToolbar", 5);
	auto *refresh = new QPushButton(this);
	refresh->setObjectName(QStringLiteral("refresh"));
	refresh->setFlat(true);
	refresh->setIconSize(QSize(30, 30));
	refresh->setProperty("themeID2", QStringLiteral("contextBarButton"));
	refresh->setProperty("themeID", QString());
	layout->addWidget(refresh);
	layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	// Connects by name: the child "refresh" and its signal clicked lead to on_refresh_clicked. It
	// finds only children that exist and are named by now, and renaming either side breaks the
	// link without a compile error.
	QMetaObject::connectSlotsByName(this);
}

// Presses the source's own button property instead of writing a setting, so there is nothing to
// undo.
void BrowserToolbar::on_refresh_clicked()
{
	OBSSource source = GetSource();
	obs_property_t *button = Properties() ? obs_properties_get(Properties(), "refreshnocache") : nullptr;
	if (source && button)
		obs_property_button_clicked(button, source);
}

ComboSelectToolbar::ComboSelectToolbar(QWidget *parent, OBSSource source) : SourceToolbar(parent, source)
{
	QHBoxLayout *layout = ctxbar_form(this, "DeviceSelectToolbar", 10);
	layout->setSizeConstraint(QLayout::SetNoConstraint);
	deviceLabel = new QLabel(lookup_text("Device"), this);
	deviceLabel->setObjectName(QStringLiteral("deviceLabel"));
	deviceLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
	device = new VTOComboBox(this);
	device->setObjectName(QStringLiteral("device"));
	device->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	device->setMaximumWidth(600);
	// Keeps a long device name from widening the box and with it the bar.
	device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
	deviceLabel->setBuddy(device);
	activateButton = new QPushButton(lookup_text("Activate"), this);
	activateButton->setObjectName(QStringLiteral("activateButton"));
	activateButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	layout->addWidget(deviceLabel);
	layout->addWidget(device, 1);
	layout->addWidget(activateButton);
	layout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	// Links the box named "device" to on_device_currentIndexChanged, so this has to follow the
	// naming above.
	QMetaObject::connectSlotsByName(this);
}

void ComboSelectToolbar::PrepareListFor(const char *module, const char *labelKey, const char *property)
{
	// Goes even when the module is missing. The pointer is cleared so that a repeated call deletes
	// null, which does nothing.
	delete activateButton;
	activateButton = nullptr;
	// Leaving here keeps propertyName empty, and on_device_currentIndexChanged then ignores the
	// box.
	if (!obs_get_module(module))
		return;
	deviceLabel->setText(ctxbar_module_text(module, labelKey));
	// Kept as a copy, because later choices in the box need the name long after this call.
	propertyName = property;
	if (OBSSource source = GetSource())
		ctxbar_load_combo(device, source, Properties(), propertyName.c_str());
}

// Index -1 means that no row is chosen.
void ComboSelectToolbar::on_device_currentIndexChanged(int index)
{
	OBSSource source = GetSource();
	if (index == -1 || !source || propertyName.empty())
		return;
	// The snapshot must precede the update, or the old value would be gone before the undo entry
	// is made. The other edits in these bars follow the same order.
	SnapshotSettings(source);
	ctxbar_apply_choice(device, source, Properties(), index, propertyName.c_str());
	SetUndoProperties(source);
}

void AudioCaptureToolbar::PrepareList()
{
	OBSSource source = GetSource();
	// The unversioned id matches whatever version the source has. Anything but ALSA, a missing
	// source included, takes the PulseAudio module, which serves both input and output.
	const char *id = source ? obs_source_get_unversioned_id(source) : nullptr;
	// ALSA has no module on this system: the bar keeps its own label.
	const bool alsa = id && strcmp(id, "alsa_input_capture") == 0;
	PrepareListFor(alsa ? "linux-alsa" : "linux-pulseaudio", "Device", "device_id");
}

void WindowCaptureToolbar::PrepareList()
{
	PrepareListFor("linux-capture", "Window", "capture_window");
}

void DisplayCaptureToolbar::PrepareList()
{
	PrepareListFor("linux-capture", "Screen", "screen");
}

ImageSourceToolbar::ImageSourceToolbar(QWidget *parent, OBSSource source) : SourceToolbar(parent, source)
{
	QHBoxLayout *layout = ctxbar_form(this, "ImageSourceToolbar", 5);
	pathLabel = new QLabel(lookup_text("ImageFile"), this);
	pathLabel->setObjectName(QStringLiteral("pathLabel"));
	path = new QLineEdit(this);
	path->setObjectName(QStringLiteral("path"));
	path->setReadOnly(true);
	path->setMinimumWidth(100);
	path->setMaximumWidth(400);
	pathLabel->setBuddy(path);
	auto *browse = new QPushButton(lookup_text("Browse"), this);
	browse->setObjectName(QStringLiteral("browse"));
	layout->addWidget(pathLabel);
	layout->addItem(new QSpacerItem(3, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	layout->addWidget(path, 1);
	layout->addWidget(browse);
	layout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	// Done before the module check, so the Browse button is connected in either case.
	QMetaObject::connectSlotsByName(this);

	if (!obs_get_module("image-source"))
		return;
	pathLabel->setText(ctxbar_module_text("image-source", "File"));
	path->setStyleSheet(QStringLiteral("ImageSourceToolbar #path {border: none;}"));
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	path->setText(QString::fromUtf8(obs_data_get_string(settings, "file")));
}

void ImageSourceToolbar::on_browse_clicked()
{
	// A strong reference, which keeps the source alive while the dialog is open.
	OBSSource source = GetSource();
	obs_property_t *file = Properties() ? obs_properties_get(Properties(), "file") : nullptr;
	if (!source || !file)
		return;
	// The dialog opens at the current file, or at the property's default path while the field is
	// empty.
	QString start = path->text();
	if (start.isEmpty())
		start = QString::fromUtf8(obs_property_path_default_path(file));
	const QString chosen = open_file_dialog(this, QString::fromUtf8(obs_property_description(file)), start,
						QString::fromUtf8(obs_property_path_filter(file)));
	// An empty result means the dialog was cancelled; neither the field nor the source changes.
	if (chosen.isEmpty())
		return;
	path->setText(chosen);
	SnapshotSettings(source);
	OBSDataAutoRelease changed = obs_data_create();
	obs_data_set_string(changed, "file", chosen.toUtf8().constData());
	obs_source_update(source, changed);
	SetUndoProperties(source);
}

ColorSourceToolbar::ColorSourceToolbar(QWidget *parent, OBSSource source) : SourceToolbar(parent, source)
{
	QHBoxLayout *layout = ctxbar_form(this, "ColorSourceToolbar", 5);
	swatch = new QLabel(this);
	swatch->setObjectName(QStringLiteral("color"));
	swatch->setMinimumSize(80, 22);
	swatch->setAlignment(Qt::AlignCenter);
	auto *choose = new QPushButton(lookup_text("Basic.PropertiesWindow.SelectColor"), this);
	choose->setObjectName(QStringLiteral("choose"));
	layout->addWidget(swatch);
	layout->addWidget(choose);
	layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	QMetaObject::connectSlotsByName(this);

	swatch->setProperty("style", QStringLiteral("default"));
	// Without a source the color stays unset, and the swatch shows it as #000000.
	if (source) {
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		// The setting is a 64-bit integer of which the low 32 bits hold the color: a stored -1
		// becomes 0xFFFFFFFF.
		color = ColorFromSetting(uint32_t(obs_data_get_int(settings, "color")));
	}
	UpdateColor();
}

void ColorSourceToolbar::UpdateColor()
{
	ctxbar_paint_swatch(swatch, color);
}

void ColorSourceToolbar::on_choose_clicked()
{
	OBSSource source = GetSource();
	if (!source)
		return;
	const QColor chosen = VTOColorDialogView::getColor(color, this, ctxbar_description(Properties(), "color"),
							   QColorDialog::ShowAlphaChannel);
	// An invalid color means the dialog was cancelled.
	if (!chosen.isValid())
		return;
	// Remembered as the starting color of the next dialog; the swatch is repainted from it.
	color = chosen;
	UpdateColor();
	SnapshotSettings(source);
	OBSDataAutoRelease changed = obs_data_create();
	obs_data_set_int(changed, "color", ColorToSetting(color));
	obs_source_update(source, changed);
	SetUndoProperties(source);
}

TextSourceToolbar::TextSourceToolbar(QWidget *parent, OBSSource source) : SourceToolbar(parent, source)
{
	QHBoxLayout *layout = ctxbar_form(this, "TextSourceToolbar", 20);
	layout->setContentsMargins(0, 0, 5, 0);
	auto *selectFont = new QPushButton(lookup_text("Basic.PropertiesWindow.SelectFont"), this);
	selectFont->setObjectName(QStringLiteral("selectFont"));
	auto *selectColor = new QPushButton(lookup_text("Basic.PropertiesWindow.SelectColor"), this);
	selectColor->setObjectName(QStringLiteral("selectColor"));
	emptySpace = new QFrame(this);
	emptySpace->setObjectName(QStringLiteral("emptySpace"));
	emptySpace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	text = new QLineEdit(this);
	text->setObjectName(QStringLiteral("text"));
	layout->addWidget(selectFont);
	layout->addWidget(selectColor);
	layout->addWidget(emptySpace);
	layout->addWidget(text, 1);
	setStyleSheet(QStringLiteral("TextSourceToolbar QPushButton {   padding: 0px; margin: 0px; min-width: 89px;}"));

	bool singleLine = true;
	if (source) {
		// The two text kinds name their settings differently: "from_file" and "color1" for
		// FreeType, "read_from_file" and "color" for the other.
		const bool freetype = strcmp(obs_source_get_unversioned_id(source), "text_ft2_source") == 0;
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		const bool fromFile = obs_data_get_bool(settings, freetype ? "from_file" : "read_from_file");
		OBSDataAutoRelease fontObject = obs_data_get_obj(settings, "font");
		if (fontObject)
			font_from_data(fontObject, font, false);
		const char *colorKey = ctxbar_is_freetype(source) ? "color1" : "color";
		color = ColorFromSetting(uint32_t(obs_data_get_int(settings, colorKey)));
		const QString current = QString::fromUtf8(obs_data_get_string(settings, "text"));
		// A line edit holds a single line, so "Hello\nWorld" can't be edited here without losing
		// its break. The field then stays empty and hidden. The same goes for text read from a
		// file.
		singleLine = !fromFile && !current.contains(QLatin1Char('\n'));
		if (singleLine)
			text->setText(current);
	}
	// Exactly one of the two is shown, so the buttons keep their place on the left.
	text->setVisible(singleLine);
	emptySpace->setVisible(!singleLine);
	// After the fill: its textChanged would find the text unchanged anyway.
	QMetaObject::connectSlotsByName(this);
}

// Asks whether the field would show if the bar did. Plain isVisible would be false for a bar that
// isn't on screen yet.
QLineEdit *TextSourceToolbar::TextEdit() const
{
	return text->isVisibleTo(const_cast<TextSourceToolbar *>(this)) ? text : nullptr;
}

void TextSourceToolbar::on_selectFont_clicked()
{
	OBSSource source = GetSource();
	if (!source)
		return;
	bool ok = false;
	font = VTOFontDialogView::getFont(&ok, font, this, lookup_text("Basic.PropertiesWindow.SelectFont.WindowTitle"),
					  {});
	if (!ok)
		return;
	OBSDataAutoRelease fontObject = obs_data_create();
	obs_data_set_string(fontObject, "face", font.family().toUtf8().constData());
	obs_data_set_string(fontObject, "style", font.styleName().toUtf8().constData());
	obs_data_set_int(fontObject, "size", font.pointSize());
	// Weights above Medium, from DemiBold on, count as bold, and an oblique style counts as italic
	// below. The flags add up as bits: bold and underlined gives 1 | 4 = 5.
	int flags = font.weight() > QFont::Medium ? OBS_FONT_BOLD : 0;
	flags |= font.style() != QFont::StyleNormal ? OBS_FONT_ITALIC : 0;
	flags |= font.underline() ? OBS_FONT_UNDERLINE : 0;
	flags |= font.strikeOut() ? OBS_FONT_STRIKEOUT : 0;
	obs_data_set_int(fontObject, "flags", flags);

	SnapshotSettings(source);
	// Carries the font object alone; text and colors stay as they are.
	OBSDataAutoRelease changed = obs_data_create();
	obs_data_set_obj(changed, "font", fontObject);
	obs_source_update(source, changed);
	SetUndoProperties(source);
}

void TextSourceToolbar::on_selectColor_clicked()
{
	OBSSource source = GetSource();
	if (!source)
		return;
	const bool freetype = ctxbar_is_freetype(source);
	const QColor chosen = VTOColorDialogView::getColor(
		color, this, ctxbar_description(Properties(), freetype ? "color1" : "color"),
		QColorDialog::ShowAlphaChannel);
	if (!chosen.isValid())
		return;
	color = chosen;
	SnapshotSettings(source);
	OBSDataAutoRelease changed = obs_data_create();
	const long long packed = ColorToSetting(color);
	// The FreeType source has two colors. Both get the chosen one, so a text with two different
	// colors becomes uniform.
	if (freetype) {
		obs_data_set_int(changed, "color1", packed);
		obs_data_set_int(changed, "color2", packed);
	} else {
		obs_data_set_int(changed, "color", packed);
	}
	obs_source_update(source, changed);
	SetUndoProperties(source);
}

// Runs on each change of the field, so typing reaches the source character by character.
void TextSourceToolbar::on_text_textChanged(const QString &typed)
{
	OBSSource source = GetSource();
	if (!source)
		return;
	const QByteArray utf8 = typed.toUtf8();
	// This is the source's own settings object, not a copy.
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	// Equal text needs no update and must not add an undo entry.
	if (utf8 == obs_data_get_string(settings, "text"))
		return;
	// Must come before the next line, which already changes the source's own settings.
	SnapshotSettings(source);
	obs_data_set_string(settings, "text", utf8.constData());
	// Null because the new text is already in the settings; the call only makes the source apply
	// them.
	obs_source_update(source, nullptr);
	SetUndoProperties(source, true);
}
