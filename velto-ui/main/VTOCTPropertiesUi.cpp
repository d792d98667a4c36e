// The chat-template source's six option rows: display, line options,
// motion, font, text colours and background colours. Each edits one nested
// settings object; every change rewrites that object from the keys the rows
// know, so a key the rows do not know leaves with the first change.

#include "VTOPropertiesView.h"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "flow-layout.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOChatTemplateButton.h"
#include "main/VTOFontSelectionWindow.h"
#include "obs-app.hpp"
#include "slider-ignore-scroll.hpp"
#include "window-basic-main.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/text-motion-template.h>
#include <libjournal/journal.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOColorDialogView.h>
#include <libwidgetkit/VTOColorValue.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTORadioButtonGroup.h>
#include <libwidgetkit/VTOSpinBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <obs-frontend-api.h>

#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "main/property";

// The type picks which obs_data getter and setter copy_keys uses for a key, so it has to match the
// type the key is stored with.
enum class KeyType { Bool, Int, String };

struct ChatKey {
	const char *name;
	KeyType type;
};

// The keys each row copies, in order; a row shows some, carries the rest.
const std::vector<ChatKey> k_display_keys = {
	{"isEnablePlatformType", KeyType::Bool}, {"isEnablePlatformIcon", KeyType::Bool},
	{"isEnableLevelIcon", KeyType::Bool},    {"isCheckLevelIcon", KeyType::Bool},
	{"isCheckPlatformIcon", KeyType::Bool},  {"isEnableIdIcon", KeyType::Bool},
	{"isCheckIdIcon", KeyType::Bool},        {"isEnablePlatformIconDisplay", KeyType::Bool},
	{"isEnableChatDisplay", KeyType::Bool},  {"selectPlatformList", KeyType::String},
};
// The chat width and height are missing here on purpose of the layout of the data: they sit in the
// source's top-level settings, and StoreChatLine writes them there, so a rewrite of this object
// does not touch them.
const std::vector<ChatKey> k_line_keys = {
	{"isEnableChatWrap", KeyType::Bool},           {"isCheckChatWrap", KeyType::Bool},
	{"isCheckLeftChatAlign", KeyType::Bool},       {"isEnableChatAlign", KeyType::Bool},
	{"isEnableChatSort", KeyType::Bool},           {"isCheckChatDisapperEffect", KeyType::Bool},
	{"isEnableChatDisapperEffect", KeyType::Bool}, {"isEnableChatBoxSize", KeyType::Bool},
	{"isEnableChatOption", KeyType::Bool},
};
// A chatMotionStyle of -1 stands for no style. The number is otherwise the id of a radio button in
// the motion row, 0 to 2.
const std::vector<ChatKey> k_motion_keys = {
	{"isCheckChatMotion", KeyType::Bool},
	{"isEnableChatMotion", KeyType::Bool},
	{"chatMotionStyle", KeyType::Int},
};
const std::vector<ChatKey> k_font_keys = {
	{"chatFontFamily", KeyType::String},
	{"chatFontStyle", KeyType::String},
	{"isEnableChatCommonFont", KeyType::Bool},
	{"chatFontSize", KeyType::Int},
	{"isEnableChatFontSize", KeyType::Bool},
	{"chatFontOutlineSize", KeyType::Int},
	{"chatFontOutlineColor", KeyType::Int},
	{"isEnableChatFontOutlineColor", KeyType::Bool},
	{"isEnableChatFontOutlineSize", KeyType::Bool},
	{"isEnableChatFont", KeyType::Bool},
};
// The four colours of this list are the ones StoreChatTextColor writes by swatch index; the flags
// beside them decide which controls the row enables and are carried along unchanged, apart from
// isCheckNickTextSingleColor, which the radio pair sets.
const std::vector<ChatKey> k_text_color_keys = {
	{"isCheckNickTextSingleColor", KeyType::Bool},
	{"nickTextDefaultColor", KeyType::Int},
	{"isEnableSingleNickTextColor", KeyType::Bool},
	{"isEnableRadomNickTextColor", KeyType::Bool},
	{"mgrNickTextColor", KeyType::Int},
	{"isEnableMgrNickTextColor", KeyType::Bool},
	{"subcribeTextColor", KeyType::Int},
	{"isEnableSubcribeTextColor", KeyType::Bool},
	{"messageTextColor", KeyType::Int},
	{"isEnableMessageTextColor", KeyType::Bool},
	{"isEnableChatTextColor", KeyType::Bool},
};
// chatSingleColorStyle decides the form of the first line of the row: -1 gives a swatch with an
// opacity slider, another value a pair of radio buttons whose ids are the stored numbers.
const std::vector<ChatKey> k_background_keys = {
	{"chatSingleBkColor", KeyType::Int},
	{"chatSingleBkAlpha", KeyType::Int},
	{"chatSingleColorStyle", KeyType::Int},
	{"isCheckChatSingleBkColor", KeyType::Bool},
	{"isEnableChatSingleBkColor", KeyType::Bool},
	{"chatTotalBkColor", KeyType::Int},
	{"chatTotalBkAlpha", KeyType::Int},
	{"isCheckChatTotalBkColor", KeyType::Bool},
	{"isEnableChatTotalBkColor", KeyType::Bool},
	{"chatWindowAlpha", KeyType::Int},
	{"isEnableChatBackgroundColor", KeyType::Bool},
};

// The lists are returned by reference, which is why the empty one is static. For an unknown kind
// nothing is copied, so a rewritten object would hold just what the change itself sets; a new row
// kind therefore needs its list added here.
const std::vector<ChatKey> &keys_of_kind(int kind)
{
	static const std::vector<ChatKey> none;
	switch (kind) {
	case VTO_PROPERTY_CHAT_DISPLAY:
		return k_display_keys;
	case VTO_PROPERTY_CHAT_LINE:
		return k_line_keys;
	case VTO_PROPERTY_CHAT_MOTION:
		return k_motion_keys;
	case VTO_PROPERTY_CHAT_FONT:
		return k_font_keys;
	case VTO_PROPERTY_CHAT_TEXT_COLOR:
		return k_text_color_keys;
	case VTO_PROPERTY_CHAT_BACKGROUND_COLOR:
		return k_background_keys;
	default:
		return none;
	}
}

// The getters fall back to a key's default, or to false, 0 or an empty string, while the setters
// write user values. After a copy each listed key therefore has a user value, even where the
// source had none, and has_value answers true for it.
void copy_keys(obs_data_t *from, obs_data_t *to, const std::vector<ChatKey> &keys)
{
	for (const ChatKey &key : keys) {
		switch (key.type) {
		case KeyType::Bool:
			obs_data_set_bool(to, key.name, obs_data_get_bool(from, key.name));
			break;
		case KeyType::Int:
			obs_data_set_int(to, key.name, obs_data_get_int(from, key.name));
			break;
		case KeyType::String:
			obs_data_set_string(to, key.name, obs_data_get_string(from, key.name));
			break;
		}
	}
}

void ui_step(const QByteArray &text)
{
	vto_ui_step(false, k_module, text.constData(), "Click", __FILE__, __LINE__);
}

QLabel *sub_label(const QString &text, bool wrap = false)
{
	auto *label = new QLabel(text);
	label->setObjectName(QStringLiteral("subLabel"));
	label->setWordWrap(wrap);
	return label;
}

QFrame *plain_frame(const char *name = nullptr)
{
	auto *frame = new QFrame;
	if (name)
		frame->setObjectName(QString::fromLatin1(name));
	frame->setFrameStyle(0);
	frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	return frame;
}

// Passing the frame to the constructor installs the box as the frame's layout, so a frame can go
// through here once and widgets added to the box become children of the frame.
QHBoxLayout *line_box(QWidget *frame, int spacing)
{
	auto *box = new QHBoxLayout(frame);
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(spacing);
	box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	return box;
}

// A QFormLayout has no spacing for a single gap, so gaps are fixed spacer items that take a row of
// their own; the form owns the item.
void add_spacer(QFormLayout *form, int height)
{
	form->addItem(new QSpacerItem(10, height, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

QString text_of(const char *key)
{
	return lookup_text(key);
}

// What one colour line shows: whether it is on, a second flag for its slider, the colour, and the
// number on the slider, which is an opacity or an outline size depending on the line.
struct ColorLineKeys {
	bool on = false;
	bool enabled = false;
	long long color = 0;
	long long value = 0;
};

ColorLineKeys read_color_line_keys(obs_data_t *object, int typeAndOffset, bool chatSource)
{
	// A null first key means the line has no switch of its own and counts as on.
	auto read = [object](const char *on, const char *enabled, const char *color, const char *value) {
		return ColorLineKeys{on ? obs_data_get_bool(object, on) : true, obs_data_get_bool(object, enabled),
				     obs_data_get_int(object, color), obs_data_get_int(object, value)};
	};
	switch (typeAndOffset) {
	case 0:
		return chatSource ? read("isEnableChatFontOutlineColor", "isEnableChatFontOutlineSize",
					 "chatFontOutlineColor", "chatFontOutlineSize")
				  : read(nullptr, "is-color", "text-color", "text-color-alpha");
	case 1:
		return read("is-bk-color-on", "is-bk-color", "bk-color", "bk-color-alpha");
	case 2:
		return read("is-outline-color-on", "is-outline-color", "outline-color", "outline-color-line");
	case 5:
		return read("isCheckChatSingleBkColor", "isEnableChatSingleBkColor", "chatSingleBkColor",
			    "chatSingleBkAlpha");
	case 6:
		return read("isCheckChatTotalBkColor", "isEnableChatTotalBkColor", "chatTotalBkColor",
			    "chatTotalBkAlpha");
	default:
		return {};
	}
}

// A default counts too, so a key that was declared but never edited is found. AddColorLine uses
// this to tell from the object's keys which row it is building for.
bool has_value(obs_data_t *object, const char *key)
{
	return obs_data_has_user_value(object, key) || obs_data_has_default_value(object, key);
}

} // namespace

// ---- Handlers ----

void VTOWidgetInfo::RewriteChatObject(const char *name, const std::function<void(obs_data_t *newObject)> &change)
{
	// The nested object is replaced as a whole: the listed keys are copied to a new object, change
	// edits the copy, and the copy is stored under the same name. It is stored even when change
	// writes nothing, for example after a cancelled colour dialog, and the changed flag is set
	// before change runs.
	auto *chatView = static_cast<VTOPropertiesView *>(view);
	// Held: a colour dialog runs its own loop, in which the view may go.
	const OBSData settings = view->GetSettings();
	obs_data_set_bool(settings, "ctParamChanged", true);
	if (QPushButton *save = chatView->ChatTemplateSaveButton())
		save->setEnabled(true);
	// obs_data_get_obj and obs_data_create each hand over a reference, which the auto-release
	// holders drop on return; obs_data_set_obj takes its own reference to the new object.
	OBSDataAutoRelease old = obs_data_get_obj(settings, name);
	OBSDataAutoRelease rewritten = obs_data_create();
	// The copy comes before change, since copying afterwards would overwrite the edit with the old
	// value.
	copy_keys(old, rewritten, keys_of_kind(vto_property_get_type(property)));
	change(rewritten);
	obs_data_set_obj(settings, name, rewritten);
}

// The label's text is the current colour as "#rrggbb" and seeds the dialog, so the text has to
// stay a colour name. Returns true only with a valid colour and the label still alive; otherwise
// the label is left as it was. Callers may therefore read the label's properties after a true
// result, but not after a false one.
bool VTOWidgetInfo::PickChatColor(QLabel *label, QColor &color)
{
	const QPointer<QLabel> guard(label);
	const QString title = QString::fromUtf8(obs_property_description(property));
	color = VTOColorDialogView::getColor(QColor(label->text()), view->parentWidget(), title);
	color.setAlpha(255);
	// The dialog runs its own loop: the page may have been rebuilt meanwhile.
	if (!color.isValid() || !guard)
		return false;
	// A palette built from one colour derives a contrasting text colour, so the colour name stays
	// readable on a dark or a light swatch. The style sheet repeats both colours.
	const QPalette palette(color);
	label->setText(color.name(QColor::HexRgb));
	label->setPalette(palette);
	label->setStyleSheet(QStringLiteral("font-weight: normal;background-color :%1; color: %2;")
				     .arg(palette.color(QPalette::Window).name(QColor::HexRgb),
					  palette.color(QPalette::WindowText).name(QColor::HexRgb)));
	return true;
}

// One handler serves all controls of the display row and tells them apart by object name, so the
// names here have to equal those AddChatDisplayRow sets. A name that matches nothing leaves the
// copied values as they are.
void VTOWidgetInfo::StoreChatDisplay(const char *name)
{
	RewriteChatObject(name, [this](obs_data_t *object) {
		const QString which = control ? control->objectName() : QString();
		const auto *box = qobject_cast<QCheckBox *>(control);
		if (box && which == QLatin1String("platformIconCheck"))
			obs_data_set_bool(object, "isCheckPlatformIcon", box->isChecked());
		else if (box && which == QLatin1String("levelIconCheck"))
			obs_data_set_bool(object, "isCheckLevelIcon", box->isChecked());
		else if (box && which == QLatin1String("idIconCheck"))
			obs_data_set_bool(object, "isCheckIdIcon", box->isChecked());
		else if (which == QLatin1String("CTChatPlatformCheck")) {
			// The list is built anew from all platform boxes and not edited by the one that was
			// clicked. It holds the platformName properties, not the translated captions, in the
			// order of the boxes: with boxes A, B and C and B unchecked it is "A;C". With none
			// checked it is an empty string.
			QStringList selected;
			for (const QPointer<VTOCheckBox> &platform :
			     static_cast<VTOPropertiesView *>(view)->ChatPlatformCheckBoxes())
				if (platform && platform->isChecked())
					selected << platform->property("platformName").toString();
			obs_data_set_string(object, "selectPlatformList", selected.join(';').toUtf8().constData());
		}
	});
}

// Edits of this row go to two places: the alignment, the disappear effect and the wrap box to the
// nested object, the two sizes to the top-level settings.
void VTOWidgetInfo::StoreChatLine(const char *name)
{
	obs_data_t *settings = view->GetSettings();
	RewriteChatObject(name, [this, settings](obs_data_t *object) {
		const QString which = control ? control->objectName() : QString();
		if (auto *group = qobject_cast<QButtonGroup *>(control)) {
			// In both groups the button with id 0 is the one that means true: left alignment, and
			// the effect switched on. The order of the texts passed to AddRadioLine decides this,
			// so swapping them there would invert the stored flag.
			if (which == QLatin1String("CTChatAlignGroup"))
				obs_data_set_bool(object, "isCheckLeftChatAlign", group->checkedId() == 0);
			else if (which == QLatin1String("CTChatDisapperGroup"))
				obs_data_set_bool(object, "isCheckChatDisapperEffect", group->checkedId() == 0);
		} else if (auto *box = qobject_cast<QCheckBox *>(control);
			   box && which == QLatin1String("CTOptionCheckWarp")) {
			obs_data_set_bool(object, "isCheckChatWrap", box->isChecked());
		} else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
			if (which == QLatin1String("widthSpinBox"))
				obs_data_set_int(settings, "chatWidth", spin->value());
			else if (which == QLatin1String("heightSpinBox"))
				obs_data_set_int(settings, "chatHeight", spin->value());
		}
	});
}

// The check box and the style are stored apart. Switching motion off writes just
// isCheckChatMotion, and the copied chatMotionStyle survives, which lets AddChatMotionRow select
// the same style again when motion is switched back on.
void VTOWidgetInfo::StoreChatMotion(const char *name)
{
	RewriteChatObject(name, [this](obs_data_t *object) {
		const QString which = control ? control->objectName() : QString();
		if (auto *group = qobject_cast<QButtonGroup *>(control);
		    group && which == QLatin1String("CTMotionGroup")) {
			// checkedId is -1 while no button is checked; the style copied from the old object is
			// then kept.
			if (group->checkedId() >= 0)
				obs_data_set_int(object, "chatMotionStyle", group->checkedId());
		} else if (auto *box = qobject_cast<QCheckBox *>(control);
			   box && which == QLatin1String("CTMotionCheckbox")) {
			obs_data_set_bool(object, "isCheckChatMotion", box->isChecked());
		}
	});
}

void VTOWidgetInfo::StoreChatFont(const char *name)
{
	QColor picked;
	bool pickedOk = false;
	auto *label = qobject_cast<QLabel *>(control);
	// Capturing by reference is fine here because RewriteChatObject runs the function before it
	// returns and does not keep it.
	RewriteChatObject(name, [&](obs_data_t *object) {
		const QString which = control ? control->objectName() : QString();
		if (auto *combo = qobject_cast<QComboBox *>(control); combo && which == QLatin1String("tmFontBox")) {
			const QString family = combo->currentText();
			// A change of family also replaces the style, since the old style may not exist in the
			// new family. The first style the font database lists is taken, or an empty one if it
			// lists none.
			const QStringList styles = QFontDatabase::styles(family);
			// The theme fonts are named even where they are not installed:
			// their one style as the style box offers it.
			QString style;
			if (family == QLatin1String("PelumGothic") || family == QLatin1String("PelumMyeongjo"))
				style = QStringLiteral("ExtraBold");
			else if (family == QLatin1String("S-Core Dream"))
				style = QStringLiteral("5 Medium");
			else if (!styles.isEmpty())
				style = styles.first();
			obs_data_set_string(object, "chatFontFamily", family.toUtf8().constData());
			obs_data_set_string(object, "chatFontStyle", style.toUtf8().constData());
			ui_step("property window:chatFontFamily ");
		} else if (combo && which == QLatin1String("tmFontStyleBox")) {
			obs_data_set_string(object, "chatFontStyle", combo->currentText().toUtf8().constData());
			ui_step("property window:chatFontStyle ");
		} else if (auto *spin = qobject_cast<QSpinBox *>(control); spin && which == QLatin1String("spinBox")) {
			// The index property tells the two spin boxes of the row apart, as both are named
			// "spinBox": 0 is the outline size from AddColorLine, 1 the font size from
			// AddChatFontRow.
			const int index = spin->property("index").toInt();
			if (index == 0) {
				obs_data_set_int(object, "chatFontOutlineSize", spin->value());
				ui_step("property window:chatFontOutlineSize ");
			} else if (index == 1) {
				obs_data_set_int(object, "chatFontSize", spin->value());
				ui_step("property window:chatFontSize ");
			}
		} else if (which == QLatin1String("slider")) {
			// Its spin box follows it and reports the value.
		} else if (label) {
			// A true result also means that the label outlived the dialog, so reading its index
			// afterwards is allowed. The outline swatch is the one with index 0.
			pickedOk = PickChatColor(label, picked);
			if (pickedOk && label->property("index").toInt() == 0) {
				obs_data_set_int(object, "chatFontOutlineColor", vto_qcolor_to_qint64(picked));
				ui_step("property window:chatFontOutlineColor");
			}
		}
	});
}

// Handles the radio pair for the common nick and the four swatches. The radio branch returns
// early; anything else has to be a label, which opens the colour dialog. A cancelled dialog leaves
// the copied colours alone.
void VTOWidgetInfo::StoreChatTextColor(const char *name)
{
	RewriteChatObject(name, [this](obs_data_t *object) {
		const QString which = control ? control->objectName() : QString();
		if (auto *group = qobject_cast<QButtonGroup *>(control);
		    group && which == QLatin1String("commonNickGroup")) {
			// Id 0 is the random colour and id 1 the single one, in the order AddChatTextColorRow
			// passes the texts. With nothing checked, -1, the old flag stays.
			if (group->checkedId() >= 0)
				obs_data_set_bool(object, "isCheckNickTextSingleColor", group->checkedId() != 0);
			ui_step("property window:color-tab ");
			return;
		}
		auto *label = qobject_cast<QLabel *>(control);
		QColor color;
		if (!label || !PickChatColor(label, color))
			return;
		// The position in this array is the index AddChatTextColorRow gives to AddColorButton: 0
		// for the common nick, 1 and 2 for the two lines with a help icon, 3 for the message. A
		// reordering on one side would store a colour under another key.
		static const char *const keys[] = {"nickTextDefaultColor", "mgrNickTextColor", "subcribeTextColor",
						   "messageTextColor"};
		const int index = label->property("index").toInt();
		if (index < 0 || index > 3)
			return;
		obs_data_set_int(object, keys[index], vto_qcolor_to_qint64(color));
		ui_step(QByteArray("property window:") + keys[index]);
	});
}

// Sliders and spin boxes of this row carry an index with the offset 5 added, while swatches and
// the check box carry the plain one. The opacity of the total background thus arrives as 6 but its
// colour as 1, and the two must not be compared with the same numbers.
void VTOWidgetInfo::StoreChatBackgroundColor(const char *name)
{
	RewriteChatObject(name, [this](obs_data_t *object) {
		const QString which = control ? control->objectName() : QString();
		// The indexes are line type plus 5: 0 + 5 for the single background, 1 + 5 for the total
		// background and 2 + 5 for the window. The spin box and the slider both store through
		// here; they follow each other, so they deliver the same value.
		auto storeAlpha = [object](int index, int value) {
			switch (index) {
			case 5:
				obs_data_set_int(object, "chatSingleBkAlpha", value);
				ui_step("property window:chatSingleBkAlpha ");
				break;
			case 6:
				obs_data_set_int(object, "chatTotalBkAlpha", value);
				ui_step("property window:chatTotalBkAlpha ");
				break;
			case 7:
				obs_data_set_int(object, "chatWindowAlpha", value);
				ui_step("property window:chatWindowAlpha");
				break;
			default:
				break;
			}
		};
		if (auto *spin = qobject_cast<QSpinBox *>(control); spin && which == QLatin1String("spinBox")) {
			storeAlpha(spin->property("index").toInt(), spin->value());
		} else if (auto *slider = qobject_cast<QSlider *>(control);
			   slider && which == QLatin1String("slider")) {
			storeAlpha(slider->property("index").toInt(), slider->value());
		} else if (auto *check = qobject_cast<QCheckBox *>(control);
			   check && which == QLatin1String("checkBox")) {
			// Index 1 is the one AddChatBackgroundColorRow gives to the box of the total
			// background; another index stores nothing.
			if (check->property("index").toInt() == 1)
				obs_data_set_bool(object, "isCheckChatTotalBkColor", check->isChecked());
		} else if (auto *group = qobject_cast<QButtonGroup *>(control);
			   group && which == QLatin1String("singleBkGroup")) {
			if (group->checkedId() >= 0)
				obs_data_set_int(object, "chatSingleColorStyle", group->checkedId());
			ui_step("property window:color-tab ");
		} else if (auto *label = qobject_cast<QLabel *>(control)) {
			QColor color;
			if (!PickChatColor(label, color))
				return;
			// The label may be read here because PickChatColor returned true.
			const int index = label->property("index").toInt();
			if (index == 0) {
				obs_data_set_int(object, "chatSingleBkColor", vto_qcolor_to_qint64(color));
				ui_step("property window:chatSingleBkColor ");
			} else if (index == 1) {
				obs_data_set_int(object, "chatTotalBkColor", vto_qcolor_to_qint64(color));
				ui_step("property window:chatTotalBkColor");
			}
		}
	});
}

// ---- Row frame and line builders ----

QFormLayout *VTOPropertiesView::BeginChatRow(obs_property_t *property, QLabel **label, bool colourRow)
{
	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	// The form has no parent yet, and neither has the header label: both wait for EndChatRow,
	// which puts them on the page. A row builder that leaves without calling it would show
	// nothing.
	auto *inner = new QFormLayout;
	inner->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
	inner->setHorizontalSpacing(20);
	if (colourRow) {
		inner->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		inner->setVerticalSpacing(10);
	} else {
		inner->setVerticalSpacing(0);
	}
	return inner;
}

// Closes what BeginChatRow opened and must come after the row's own lines, because the separator
// is appended as the last line of the inner form. From top to bottom the page gets a gap of 20,
// the header, a gap of below, and the inner form, which ends with a gap of before and the
// separator. For the display row that is 20, header, 28, lines, 30, separator.
void VTOPropertiesView::EndChatRow(QFormLayout *layout, QFormLayout *inner, QLabel *header, int before, int below)
{
	add_spacer(inner, before);
	auto *line = new QWidget;
	line->setObjectName(QStringLiteral("horiLine"));
	inner->addRow(line);
	add_spacer(layout, 20);
	layout->addRow(header);
	add_spacer(layout, below);
	layout->addRow(inner);
}

// The buttons get the ids 0 to count - 1 in the order of the texts, and the store handlers write
// or compare these ids, so the order is part of the stored format. If the number of texts differs
// from count, the buttons get neither name nor text.
void VTOPropertiesView::AddRadioLine(int count, QHBoxLayout *box, VTORadioButtonGroup *group, const QStringList &texts,
				     bool showTexts, QWidget *parent)
{
	for (int i = 0; i < count; ++i) {
		auto *button = new VTORadioButton(parent);
		if (texts.size() == count) {
			button->setObjectName(texts.at(i));
			if (showTexts)
				button->setText(texts.at(i));
		}
		group->addButton(button, i);
		box->addWidget(button);
	}
}

// Builds a slider and a spin box that show one value. Both carry index + offset as their index
// property, by which the store handlers find the key; font size, for instance, is 1 + 0 and the
// window opacity 2 + 5.
void VTOPropertiesView::AddSliderLine(obs_property_t *property, int index, int minimum, int maximum, int step,
				      int value, QHBoxLayout *box, bool percent, bool icons, const QString &labelText,
				      int offset)
{
	auto *pair = new QHBoxLayout;
	pair->setSpacing(6);
	if (!labelText.isEmpty()) {
		auto *label = new QLabel(labelText);
		label->setObjectName(QStringLiteral("sliderLabel"));
		box->addWidget(label);
	}
	if (icons) {
		auto *left = new QLabel;
		left->setObjectName(QStringLiteral("leftSliderIcon"));
		pair->addWidget(left);
	}
	auto *slider = new SliderIgnoreScroll(Qt::Horizontal);
	slider->setObjectName(QStringLiteral("slider"));
	slider->setProperty("index", index + offset);
	slider->setMinimum(minimum);
	slider->setMaximum(maximum);
	slider->setPageStep(step);
	// The range is set before the value, as a value outside the current range is clamped. A stored
	// 100 in a line from 6 to 72 appears as 72. Nothing is connected yet, so this alone does not
	// change the settings.
	slider->setValue(value);
	pair->addWidget(slider);
	if (icons) {
		auto *right = new QLabel;
		right->setObjectName(QStringLiteral("rightSliderIcon"));
		pair->addWidget(right);
	}
	auto *spin = new VTOSpinBox;
	spin->setObjectName(QStringLiteral("spinBox"));
	spin->setProperty("index", index + offset);
	spin->setRange(minimum, maximum);
	spin->setSingleStep(step);
	spin->setValue(value);
	if (percent)
		spin->setSuffix(QStringLiteral("%"));
	box->addLayout(pair, 1);
	box->addWidget(spin);
	// The two controls drive each other without looping, because setValue emits valueChanged only
	// when the value really changes. Dragging the slider to 20 sets the spin box to 20, which
	// calls the slider back with 20, and there it stops.
	connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
	connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
	// The connection does not own its receiver: the shared pointer in rows keeps the info alive,
	// and without it the info would be gone at the end of this function and the control would
	// report nothing.
	auto sliderInfo = std::make_shared<VTOWidgetInfo>(this, property, slider);
	connect(slider, &QSlider::valueChanged, sliderInfo.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(sliderInfo);
	auto spinInfo = std::make_shared<VTOWidgetInfo>(this, property, spin);
	connect(spin, qOverload<int>(&QSpinBox::valueChanged), spinInfo.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(spinInfo);
}

// Fills columns 1 to 3 of one grid row with a swatch and its button, a caption, and a slider with
// its spin box; column 0 is left to the caller. Serves chat and other sources, and finds its value
// range from the line type and from the keys the object has.
void VTOPropertiesView::AddColorLine(obs_property_t *property, QGridLayout *grid, QCheckBox *check,
				     const QString &sliderText, int type, bool percent, int offset)
{
	const char *name = obs_property_name(property);
	OBSDataAutoRelease object = obs_data_get_obj(settings, name);
	const bool chatSource = GetSourceId() == "velto_chatv2_source";
	// Outside the chat source, a line after the first moves up by one when the object has no
	// background colour line. The outline, type 2, then sits in grid row 1 and leaves no empty
	// row.
	int row = type;
	if (!chatSource && type >= 1 && !obs_data_get_bool(object, "is-bk-color"))
		row = type - 1;

	auto *button = new QPushButton;
	button->setObjectName(QStringLiteral("textColorBtn"));
	auto *swatch = new QLabel;
	swatch->setObjectName(QStringLiteral("colorLabel"));
	// The swatch gets the plain type, without the offset that the slider gets below. The store
	// handlers count on this difference.
	swatch->setProperty("index", type);
	swatch->setAlignment(Qt::AlignCenter);
	auto *cell = new QHBoxLayout;
	cell->setAlignment(Qt::AlignLeft);
	cell->setSpacing(0);
	cell->addWidget(swatch);
	cell->addWidget(button);
	grid->addLayout(cell, row, 1);
	const ColorLineKeys keys = read_color_line_keys(object, type + offset, chatSource);
	PaintColorLabel(swatch, uint32_t(keys.color), true);
	// The info belongs to the swatch although the button sends the signal: the handler needs the
	// label, from which it reads the current colour and on which it paints the new one.
	auto swatchInfo = std::make_shared<VTOWidgetInfo>(this, property, swatch);
	connect(button, &QPushButton::clicked, swatchInfo.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(swatchInfo);

	auto *sliderLabel = new QLabel(sliderText);
	sliderLabel->setObjectName(QStringLiteral("sliderLabel"));
	grid->addWidget(sliderLabel, row, 2);

	// The later tests override the earlier ones. An opacity runs from 0 to 100, an outline of type
	// 2 from 1 to 20, and an object with chatFontOutlineSize, the chat font's, from 0 to 4. The
	// background keys just replace the value and keep 0 to 100.
	int minimum = 0, maximum = 100;
	long long value = keys.value;
	if (type == 2) {
		minimum = 1;
		maximum = 20;
		value = obs_data_get_int(object, "outline-color-line");
	}
	if (has_value(object, "chatFontOutlineSize")) {
		minimum = 0;
		maximum = 4;
		value = obs_data_get_int(object, "chatFontOutlineSize");
	}
	if (type == 0 && has_value(object, "chatSingleBkAlpha"))
		value = obs_data_get_int(object, "chatSingleBkAlpha");
	if (type == 1 && has_value(object, "chatTotalBkAlpha"))
		value = obs_data_get_int(object, "chatTotalBkAlpha");
	auto *line = new QHBoxLayout;
	line->setSpacing(20);
	line->setContentsMargins(0, 0, 0, 0);
	grid->addLayout(line, row, 3);
	AddSliderLine(property, type, minimum, maximum, 1, int(value), line, percent, false, QString(), offset);

	const bool enabled = check ? check->isChecked() : keys.on;
	SetColorLayoutEnabled(cell, enabled);
	SetColorLayoutEnabled(line, enabled);
	sliderLabel->setEnabled(enabled);
	// Themes whose id ends in 3 unlock the outline size on their own flag.
	if (chatSource && qstrcmp(name, "Chat.Font") == 0 &&
	    obs_data_get_int(settings, "Chat.Template.List") % 10 == 3) {
		// This comes after the general setting and overrides it for the slider part alone, so on
		// such a theme the swatch can be disabled while the size is editable, or the other way
		// round.
		SetColorLayoutEnabled(line, keys.enabled);
		sliderLabel->setEnabled(keys.enabled);
	}
	if (check)
		connect(check, &QCheckBox::clicked, sliderLabel, [cell, line, sliderLabel](bool checked) {
			SetColorLayoutEnabled(cell, checked);
			SetColorLayoutEnabled(line, checked);
			sliderLabel->setEnabled(checked);
		});
}

// Builds a caption and a check box inside frame and hands the box back through out, so that the
// caller can pass it to AddColorLine, which lets the line follow it. A locked box still shows its
// state but cannot be clicked.
void VTOPropertiesView::AddCheckBoxLine(QCheckBox **out, obs_property_t *property, QWidget *frame, int index,
					const QString &text, bool checked, bool locked)
{
	auto *box = new QHBoxLayout;
	box->setSpacing(6);
	box->setContentsMargins(0, 0, 0, 0);
	box->setAlignment(Qt::AlignLeft);
	auto *label = new QLabel(text);
	label->setWordWrap(true);
	label->setObjectName(QStringLiteral("bk_outlineLabel"));
	auto *check = new VTOCheckBox;
	check->setObjectName(QStringLiteral("checkBox"));
	check->setProperty("index", index);
	*out = check;
	box->addWidget(label);
	box->addWidget(check);
	check->setChecked(checked);
	if (locked)
		check->setEnabled(false);
	// Kept alive by its own connection: it dies with the check box.
	auto info = std::make_shared<VTOWidgetInfo>(this, property, check);
	connect(check, &QCheckBox::clicked, info.get(), [info] { info->ControlChanged(); });
	frame->setLayout(box);
}

// The smaller sibling of AddColorLine: a swatch and its button, without a slider. The returned
// layout has no parent, so the caller has to add it to the page. index is stored on the swatch and
// picks the key when a colour is chosen; colorKey is used just for the first painting, so the two
// have to name the same colour.
QHBoxLayout *VTOPropertiesView::AddColorButton(obs_property_t *property, const char *colorKey, int index)
{
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	auto *box = new QHBoxLayout;
	box->setAlignment(Qt::AlignLeft);
	box->setSpacing(0);
	auto *swatch = new QLabel;
	swatch->setObjectName(QStringLiteral("colorLabel"));
	swatch->setProperty("index", index);
	swatch->setAlignment(Qt::AlignCenter);
	auto *button = new QPushButton;
	button->setObjectName(QStringLiteral("textColorBtn"));
	box->addWidget(swatch);
	box->addWidget(button);
	PaintColorLabel(swatch, uint32_t(obs_data_get_int(object, colorKey)), true);
	auto info = std::make_shared<VTOWidgetInfo>(this, property, swatch);
	connect(button, &QPushButton::clicked, info.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(info);
	return box;
}

// ---- Display, line and motion ----

void VTOPropertiesView::AddChatDisplayRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	auto flag = [&object](const char *key) { return obs_data_get_bool(object, key); };
	// Splitting an empty string yields a list with one empty entry, which matches no platform
	// name, so an empty setting leaves the boxes unchecked.
	const QStringList selected =
		QString::fromUtf8(obs_data_get_string(object, "selectPlatformList")).split(QLatin1Char(';'));
	QFormLayout *inner = BeginChatRow(property, label, false);

	auto *caption = new QLabel(text_of("ChatTemplate.display.platformType"));
	QWidget *help =
		WrapWithHelpIcon(caption, text_of("ChatTemplate.display.platformType.tooltip"), nullptr, QVariant());
	help->setObjectName(QStringLiteral("platformTypehelp"));
	QFrame *platforms = plain_frame("CTChatPlatformTypeFrame");
	auto *flow = new FlowLayout(platforms, 0, 25, 15);
	// StoreChatDisplay walks this list, so boxes of an earlier build have to leave it before the
	// new ones are added.
	chatPlatformCheckBoxes.clear();
	// The same list with the cloud-platform services under their "ZORP_" names.
	const QStringList plain = getChatPlatforms(false);
	// The two lists are read in parallel by position. If the plain list has "X" and the other
	// "ZORP_X" in the same place, the box is stored and looked up as "ZORP_X"; in other cases the
	// plain name is kept.
	const QStringList prefixed = getChatPlatforms(true);
	for (qsizetype i = 0; i < plain.size(); ++i) {
		QString name = plain.at(i);
		QPixmap pixmap;
		loadPixmap(pixmap, getPlatformImageFromName(name, 0, QString(), QStringLiteral(".*profile")),
			   QSize(72, 72));
		// The caption and the picture are made from the plain name, which is why the prefixed one
		// replaces it only afterwards.
		auto *box = new VTOCheckBox(translatePlatformName(name));
		box->setIcon(QIcon(pixmap));
		box->setObjectName(QStringLiteral("CTChatPlatformCheck"));
		if (i < prefixed.size() && prefixed.at(i) == QStringLiteral("ZORP_") + name)
			name = prefixed.at(i);
		box->setProperty("platformName", name);
		box->setChecked(selected.contains(name));
		flow->addWidget(box);
		chatPlatformCheckBoxes.append(box);
		auto info = std::make_shared<VTOWidgetInfo>(this, property, box);
		connect(box, &QCheckBox::clicked, info.get(), &VTOWidgetInfo::ControlChanged);
		rows.push_back(info);
	}
	flow->ShowAllItems();
	SetColorLayoutEnabled(flow, flag("isEnablePlatformType"));
	inner->addRow(help, platforms);
	add_spacer(inner, 37);

	QFrame *icons = plain_frame("CTChatPlatformIconFrame");
	QHBoxLayout *iconBox = line_box(icons, 25);
	// Builds one icon check box. The object name passed here is what StoreChatDisplay compares,
	// and checkKey is the key it writes for that name, so the pair has to agree with the handler.
	auto addIcon = [&](const char *text, const char *objectName, const char *enableKey, const char *checkKey) {
		auto *box = new VTOCheckBox(text_of(text));
		box->setObjectName(QString::fromLatin1(objectName));
		box->setEnabled(flag(enableKey));
		box->setChecked(flag(checkKey));
		auto info = std::make_shared<VTOWidgetInfo>(this, property, box);
		connect(box, &QCheckBox::clicked, info.get(), &VTOWidgetInfo::ControlChanged);
		rows.push_back(info);
		return box;
	};
	iconBox->addWidget(addIcon("ChatTemplate.display.platformIcon", "platformIconCheck", "isEnablePlatformIcon",
				   "isCheckPlatformIcon"));
	VTOCheckBox *level =
		addIcon("ChatTemplate.display.levelIcon", "levelIconCheck", "isEnableLevelIcon", "isCheckLevelIcon");
	QWidget *levelWrapper =
		WrapWithHelpIcon(level, text_of("ChatTemplate.display.levelIcon.tooltip"), nullptr, QVariant());
	levelWrapper->setObjectName(QStringLiteral("levelIconWidget"));
	levelWrapper->setEnabled(flag("isEnableLevelIcon"));
	iconBox->addWidget(levelWrapper);
	iconBox->addWidget(addIcon("ChatTemplate.display.idIcon", "idIconCheck", "isEnableIdIcon", "isCheckIdIcon"));
	inner->addRow(sub_label(text_of("ChatTemplate.display.icon.display"), true), icons);
	SetColorLayoutEnabled(iconBox, flag("isEnablePlatformIconDisplay"));

	EndChatRow(layout, inner, *label, 30, 28);
	SetColorLayoutEnabled(inner, flag("isEnableChatDisplay"));
}

void VTOPropertiesView::AddChatLineRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	auto flag = [&object](const char *key) { return obs_data_get_bool(object, key); };
	QFormLayout *inner = BeginChatRow(property, label, false);

	// A button group is no widget and no layout takes it over, so the container is its parent and
	// it goes when the container does.
	auto *alignGroup = new VTORadioButtonGroup(container);
	alignGroup->setObjectName(QStringLiteral("CTChatAlignGroup"));
	QFrame *alignFrame = plain_frame("CTChatAlignFrame");
	QHBoxLayout *alignBox = line_box(alignFrame, 25);
	auto *wrap = new VTOCheckBox(text_of("ChatTemplate.option.warp"));
	wrap->setObjectName(QStringLiteral("CTOptionCheckWarp"));
	wrap->setEnabled(flag("isEnableChatWrap"));
	wrap->setChecked(flag("isCheckChatWrap"));
	auto wrapInfo = std::make_shared<VTOWidgetInfo>(this, property, wrap);
	connect(wrap, &QCheckBox::clicked, wrapInfo.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(wrapInfo);
	alignBox->addWidget(wrap);
	AddRadioLine(2, alignBox, alignGroup,
		     {text_of("ChatTemplate.option.left.align"), text_of("ChatTemplate.option.right.align")}, true,
		     alignFrame);
	// Id 0 is left and id 1 is right, as StoreChatLine reads them back. setChecked does not emit
	// idClicked, so showing the stored state is not reported as an edit.
	alignGroup->button(flag("isCheckLeftChatAlign") ? 0 : 1)->setChecked(true);
	// The enabled state is set button by button and not on the whole box, because the wrap check
	// box shares the box and follows its own flag.
	for (QAbstractButton *button : alignGroup->buttons())
		button->setEnabled(flag("isEnableChatAlign"));
	auto alignInfo = std::make_shared<VTOWidgetInfo>(this, property, alignGroup);
	connect(alignGroup, &QButtonGroup::idClicked, alignInfo.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(alignInfo);
	inner->addRow(sub_label(text_of("ChatTemplate.option.sort"), true), alignFrame);

	auto *disappearGroup = new VTORadioButtonGroup(container);
	disappearGroup->setObjectName(QStringLiteral("CTChatDisapperGroup"));
	QFrame *disappearFrame = plain_frame("CTChatDisapperFrame");
	QHBoxLayout *disappearBox = line_box(disappearFrame, 25);
	AddRadioLine(2, disappearBox, disappearGroup,
		     {text_of("ChatTemplate.option.disapper.on"), text_of("ChatTemplate.option.disapper.off")}, true,
		     disappearFrame);
	disappearGroup->button(flag("isCheckChatDisapperEffect") ? 0 : 1)->setChecked(true);
	SetColorLayoutEnabled(disappearBox, flag("isEnableChatDisapperEffect"));
	auto disappearInfo = std::make_shared<VTOWidgetInfo>(this, property, disappearGroup);
	connect(disappearGroup, &QButtonGroup::idClicked, disappearInfo.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(disappearInfo);
	add_spacer(inner, 30);
	inner->addRow(sub_label(text_of("ChatTemplate.option.disapper"), true), disappearFrame);

	auto *sizeBox = new QHBoxLayout;
	sizeBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	sizeBox->setContentsMargins(0, 0, 0, 0);
	sizeBox->setSpacing(20);
	OBSBasic *main = App() ? App()->GetMainWindow() : nullptr;
	// Builds one captioned size box. The value comes from the top-level settings, not from the
	// row's object, in line with where StoreChatLine writes it; width picks which side of a
	// preview size the box follows.
	auto addSize = [&](const char *caption, const char *captionName, const char *spinName, const char *frameName,
			   int minimum, int maximum, const char *key, bool width) {
		QFrame *frame = plain_frame(frameName);
		QHBoxLayout *box = line_box(frame, 10);
		auto *text = new QLabel(text_of(caption));
		text->setObjectName(QString::fromLatin1(captionName));
		auto *spin = new VTOSpinBox;
		spin->setObjectName(QString::fromLatin1(spinName));
		// The range has to come first: a QSpinBox starts with 0 to 99, so a width of 1024 set
		// before it would be cut to 99.
		spin->setRange(minimum, maximum);
		spin->setSingleStep(1);
		spin->setValue(int(obs_data_get_int(settings, key)));
		box->addWidget(text);
		box->addWidget(spin, 1);
		auto info = std::make_shared<VTOWidgetInfo>(this, property, spin);
		connect(spin, qOverload<int>(&QSpinBox::valueChanged), info.get(), &VTOWidgetInfo::ControlChanged);
		rows.push_back(info);
		// The preview's resize reaches the source itself: the box only follows.
		if (main)
			connect(
				main, &OBSBasic::updateChatV2PropertBrowserSize, spin,
				[this, spin, width](const QSize &size) {
					// Blocking the signal keeps the new size from being reported as an edit, which
					// would rewrite the row's object for a size the source already has. The
					// changed flag and the save button, which that report would have handled, are
					// therefore set by hand.
					const QSignalBlocker blocker(spin);
					spin->setValue(width ? size.width() : size.height());
					if (chatTemplateSaveButton) {
						obs_data_set_bool(settings, "ctParamChanged", true);
						chatTemplateSaveButton->setEnabled(true);
					}
				},
				Qt::QueuedConnection);
		sizeBox->addWidget(frame);
	};
	// The names "widthSpinBox" and "heightSpinBox" select the key in StoreChatLine. A stored size
	// outside 150 to 1024 or 70 to 768 is shown clamped.
	addSize("ChatTemplate.option.width", "CTChatWidthLable", "widthSpinBox", "CTChatWidthFrame", 150, 1024,
		"chatWidth", true);
	addSize("ChatTemplate.option.height", "CTChatHegihtLable", "heightSpinBox", "CTChatHeightFrame", 70, 768,
		"chatHeight", false);
	SetColorLayoutEnabled(sizeBox, flag("isEnableChatBoxSize"));
	add_spacer(inner, 20);
	inner->addRow(sub_label(text_of("ChatTemplate.option.size"), true), sizeBox);

	EndChatRow(layout, inner, *label, 20, 31);
}

void VTOPropertiesView::AddChatMotionRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	const char *name = obs_property_name(property);
	OBSDataAutoRelease object = obs_data_get_obj(settings, name);
	const long long style = obs_data_get_int(object, "chatMotionStyle");
	const bool checked = obs_data_get_bool(object, "isCheckChatMotion");
	const bool enabled = obs_data_get_bool(object, "isEnableChatMotion");
	QFormLayout *inner = BeginChatRow(property, label, false);

	auto *group = new VTORadioButtonGroup(container);
	group->setObjectName(QStringLiteral("CTMotionGroup"));
	QFrame *styleFrame = plain_frame("CTMotionGroupFrame");
	QHBoxLayout *styleBox = line_box(styleFrame, 25);
	AddRadioLine(3, styleBox, group,
		     {text_of("ChatTemplate.motion.shaking"), text_of("ChatTemplate.motion.random"),
		      text_of("ChatTemplate.motion.wave")},
		     true, styleFrame);
	// While motion is off no style is shown as selected, even though one may be stored. A number
	// without a button gives a null pointer and selects nothing.
	if (style != -1 && checked)
		if (QAbstractButton *button = group->button(int(style)))
			button->setChecked(true);
	SetColorLayoutEnabled(styleBox, enabled && checked);
	auto groupInfo = std::make_shared<VTOWidgetInfo>(this, property, group);
	connect(group, &QButtonGroup::idClicked, groupInfo.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(groupInfo);

	QFrame *checkFrame = plain_frame("CTMotionCheckboxFrame");
	QHBoxLayout *checkBox = line_box(checkFrame, 6);
	auto *caption = new QLabel(text_of("ChatTemplate.motions"));
	caption->setProperty("showHandCursor", true);
	caption->setEnabled(enabled);
	caption->setWordWrap(true);
	auto *box = new VTOCheckBox;
	box->setObjectName(QStringLiteral("CTMotionCheckbox"));
	box->setEnabled(enabled);
	box->setChecked(checked);
	checkBox->addWidget(caption);
	checkBox->addWidget(box);
	auto boxInfo = std::make_shared<VTOWidgetInfo>(this, property, box);
	connect(box, &QCheckBox::clicked, boxInfo.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(boxInfo);
	// The function below outlives this call, so it holds its own copy of the name and not the
	// pointer the property returned.
	const QByteArray objectName(name);
	// Connected after the box's info, so the report runs first and the object read here is the one
	// just stored. The stored style is still in it because StoreChatMotion leaves it alone when
	// the box is switched off: with style 2 stored, off and on again selects button 2.
	connect(box, &QCheckBox::clicked, group, [this, group, styleBox, objectName](bool on) {
		if (on) {
			OBSDataAutoRelease stored = obs_data_get_obj(settings, objectName.constData());
			const long long stylNow = obs_data_get_int(stored, "chatMotionStyle");
			if (stylNow != -1)
				if (QAbstractButton *button = group->button(int(stylNow)))
					button->setChecked(true);
		} else {
			// An exclusive group does not let its checked button be unchecked, so exclusivity is
			// lifted for the moment of clearing. The clearing sends no idClicked, so the stored
			// style is not lost.
			group->setExclusive(false);
			for (QAbstractButton *button : group->buttons())
				button->setChecked(false);
			group->setExclusive(true);
		}
		SetColorLayoutEnabled(styleBox, on);
	});
	inner->insertRow(0, checkFrame, styleFrame);

	EndChatRow(layout, inner, *label, 30, 31);
}

// ---- Font ----

void VTOPropertiesView::AddChatFontRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	QString family = QString::fromUtf8(obs_data_get_string(object, "chatFontFamily"));
	QFormLayout *inner = BeginChatRow(property, label, true);

	// Without the frontend callbacks or their template helper the list stays empty and the font
	// window is built with no fonts.
	QList<ChatFontInfo> fonts;
	if (vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks())
		if (ITextMotionTemplateHelper *helper = callbacks->vto_get_chat_template_helper_instance())
			fonts = helper->getFontList();
	auto *window = new FontSelectionWindow(fonts, family);
	inner->addRow(sub_label(text_of("ChatTemplate.Default.Font")), window);

	QComboBox *familyBox = nullptr;
	QHBoxLayout *boxes = AddFontBoxes(property, family,
					  QString::fromUtf8(obs_data_get_string(object, "chatFontStyle")), &familyBox);
	log_info(false, k_module, __FILE__, __LINE__, "current language = %s",
		 familyBox->currentText().toUtf8().constData());
	// A font tile stores nothing itself. It sets the family box, whose change then takes the same
	// path as a choice made in the box, including the new style.
	connect(window, &FontSelectionWindow::clickFontBtn, familyBox, [familyBox](QAbstractButton *button) {
		if (button)
			familyBox->setCurrentText(button->property("qtFamily").toString());
	});
	inner->addRow(new QLabel, boxes);

	auto *sizeBox = new QHBoxLayout;
	sizeBox->setContentsMargins(0, 0, 0, 0);
	sizeBox->setSpacing(20);
	// Index 1 with offset 0 makes StoreChatFont write this value to chatFontSize.
	AddSliderLine(property, 1, 6, 72, 1, int(obs_data_get_int(object, "chatFontSize")), sizeBox, false, false,
		      QString(), 0);
	inner->addRow(sub_label(text_of("textmotion.size")), sizeBox);

	auto *grid = new QGridLayout;
	grid->setHorizontalSpacing(20);
	grid->setVerticalSpacing(10);
	auto *outline = sub_label(text_of("ChatTemplate.Outline"));
	outline->setEnabled(obs_data_get_bool(object, "isEnableChatFontOutlineColor"));
	grid->addWidget(outline, 0, 0);
	// Type 0 with offset 0 gives the outline keys for the chat source. The swatch and the spin box
	// both get index 0, which StoreChatFont maps to chatFontOutlineColor and chatFontOutlineSize,
	// and the slider runs from 0 to 4 where the object has the size key.
	AddColorLine(property, grid, nullptr, text_of("ChatTemplate.Outline.Size"), 0, false, 0);
	inner->addRow(grid);

	EndChatRow(layout, inner, *label, 0, 27);
}

// ---- Colours ----

void VTOPropertiesView::AddChatTextColorRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	auto flag = [&object](const char *key) { return obs_data_get_bool(object, key); };
	QFormLayout *inner = BeginChatRow(property, label, true);

	QFrame *nickFrame = plain_frame();
	QHBoxLayout *nickBox = line_box(nickFrame, 25);
	nickBox->setAlignment(Qt::AlignLeft);
	auto *group = new VTORadioButtonGroup(container);
	group->setObjectName(QStringLiteral("commonNickGroup"));
	AddRadioLine(2, nickBox, group, {text_of("Radom.Color"), text_of("Single.Color")}, true, nickFrame);
	group->button(flag("isCheckNickTextSingleColor") ? 1 : 0)->setChecked(true);
	auto groupInfo = std::make_shared<VTOWidgetInfo>(this, property, group);
	connect(group, &QButtonGroup::idClicked, groupInfo.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(groupInfo);
	// The swatch of the common nick is usable only with the single colour. The stored flag sets
	// this once, and the connection below keeps it in step with the clicks, where id 1 is the
	// single colour.
	QHBoxLayout *colours = AddColorButton(property, "nickTextDefaultColor", 0);
	SetColorLayoutEnabled(colours, flag("isCheckNickTextSingleColor"));
	connect(group, &QButtonGroup::idClicked, nickFrame,
		[colours](int id) { SetColorLayoutEnabled(colours, id == 1); });
	group->button(0)->setEnabled(flag("isEnableRadomNickTextColor"));
	group->button(1)->setEnabled(flag("isEnableSingleNickTextColor"));
	nickBox->addLayout(colours);
	inner->addRow(sub_label(text_of("ChatTemplate.Common.Nick")), nickFrame);

	// Adds one colour line whose caption has a help icon. key and index have to describe the same
	// entry of the array in StoreChatTextColor.
	auto helpLine = [&](const char *caption, const char *tooltip, const char *key, int index, const char *enable) {
		auto *text = new QLabel(text_of(caption));
		text->setObjectName(QStringLiteral("subLabelWithTips"));
		QWidget *wrapper = WrapWithHelpIcon(text, text_of(tooltip), nullptr, QVariant());
		wrapper->setObjectName(QStringLiteral("subLabel"));
		QHBoxLayout *box = AddColorButton(property, key, index);
		SetColorLayoutEnabled(box, flag(enable));
		inner->addRow(wrapper, box);
	};
	helpLine("ChatTemplate.Mgr.Nick", "ChatTemplate.Mgr.Nick.Tooltip", "mgrNickTextColor", 1,
		 "isEnableMgrNickTextColor");
	helpLine("ChatTemplate.Subcribe.Text", "ChatTemplate.Subcribe.Text.Tooltip", "subcribeTextColor", 2,
		 "isEnableSubcribeTextColor");
	QHBoxLayout *message = AddColorButton(property, "messageTextColor", 3);
	SetColorLayoutEnabled(message, flag("isEnableMessageTextColor"));
	inner->addRow(sub_label(text_of("ChatTemplate.Message.Text"), true), message);

	EndChatRow(layout, inner, *label, 0, 23);
}

void VTOPropertiesView::AddChatBackgroundColorRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	OBSDataAutoRelease object = obs_data_get_obj(settings, obs_property_name(property));
	auto flag = [&object](const char *key) { return obs_data_get_bool(object, key); };
	QFormLayout *inner = BeginChatRow(property, label, true);
	auto *grid = new QGridLayout;
	grid->setHorizontalSpacing(20);
	grid->setVerticalSpacing(10);
	// With -1 the single background is a free colour with an opacity, in row 0 of the grid. With
	// another style it is a choice between two fixed looks, which goes into the form above the
	// grid, and row 0 of the grid stays empty.
	const long long style = obs_data_get_int(object, "chatSingleColorStyle");
	QLabel *caption = sub_label(text_of("ChatTemplate.Single.Bk.Color"), true);
	if (style == -1) {
		caption->setEnabled(flag("isEnableChatSingleBkColor"));
		grid->addWidget(caption, 0, 0);
		// Type 0 with offset 5 reads case 5 of read_color_line_keys; its slider reports as 5 and
		// its swatch as 0.
		AddColorLine(property, grid, nullptr, text_of("textmotion.opacity"), 0, true, 5);
	} else {
		QFrame *frame = plain_frame();
		QHBoxLayout *box = line_box(frame, 25);
		box->setAlignment(Qt::AlignLeft);
		auto *group = new VTORadioButtonGroup(container);
		group->setObjectName(QStringLiteral("singleBkGroup"));
		AddRadioLine(2, box, group, {text_of("Pastel.Color"), text_of("Bibid.Color")}, true, frame);
		if (QAbstractButton *button = group->button(int(style)))
			button->setChecked(true);
		auto info = std::make_shared<VTOWidgetInfo>(this, property, group);
		connect(group, &QButtonGroup::idClicked, info.get(), &VTOWidgetInfo::ControlChanged);
		rows.push_back(info);
		inner->addRow(caption, frame);
	}

	auto *totalFrame = new QFrame;
	totalFrame->setObjectName(QStringLiteral("ctColorFrame"));
	QCheckBox *check = nullptr;
	// The box decides whether the line of the total background can be used, so it has to exist
	// before AddColorLine, which takes its first state from it and follows its clicks.
	AddCheckBoxLine(&check, property, totalFrame, 1, text_of("ChatTemplate.Total.Bk"),
			flag("isCheckChatTotalBkColor"), flag("is-bk-init-color-on"));
	grid->addWidget(totalFrame, 1, 0);
	AddColorLine(property, grid, check, text_of("textmotion.opacity"), 1, true, 5);
	inner->addRow(grid);

	auto *windowBox = new QHBoxLayout;
	windowBox->setContentsMargins(0, 0, 0, 0);
	windowBox->setSpacing(20);
	// Index 2 and offset 5 make 7, the number StoreChatBackgroundColor maps to chatWindowAlpha.
	AddSliderLine(property, 2, 0, 100, 1, int(obs_data_get_int(object, "chatWindowAlpha")), windowBox, false, false,
		      QString(), 5);
	inner->addRow(sub_label(text_of("ChatTemplate.Window.Alpha"), true), windowBox);

	EndChatRow(layout, inner, *label, 0, 23);
}

// ---- Style tiles and the font size ----

void VTOWidgetInfo::StoreChatThemeButton(const char *name)
{
	// The theme number is a plain top-level setting, so it is written directly, without
	// RewriteChatObject and thus without the changed flag that sets.
	if (auto *group = qobject_cast<QButtonGroup *>(control))
		obs_data_set_int(view->GetSettings(), name, group->checkedId());
}

// Just the spin box is handled, as AddChatFontSizeRow reports no other control; a slider move
// arrives here through the spin box.
void VTOWidgetInfo::StoreChatFontSize(const char *name)
{
	if (auto *spin = qobject_cast<QSpinBox *>(control))
		obs_data_set_int(view->GetSettings(), name, spin->value());
}

void VTOPropertiesView::AddChatThemeButtonsRow(obs_property_t *property, QFormLayout *layout)
{
	const char *name = obs_property_name(property);
	auto *row = new QWidget;
	row->setObjectName(QStringLiteral("chatTemplateList"));
	auto *rowLayout = new QVBoxLayout(row);
	rowLayout->setContentsMargins(0, 0, 0, 0);
	rowLayout->setSpacing(15);
	auto *top = new QHBoxLayout;
	top->setContentsMargins(0, 0, 0, 0);
	top->setSpacing(10);
	const char *description = obs_property_description(property);
	auto *title = new QLabel(QString::fromUtf8(description ? description : ""));
	title->setObjectName(QStringLiteral("chatTemplateList_nameLabel"));
	top->addWidget(title);
	// The longer text is left out when the row is built during a stream. It is decided once, at
	// build time.
	if (!obs_frontend_streaming_active()) {
		const char *longDescription = obs_property_long_description(property);
		auto *text = new QLabel(QString::fromUtf8(longDescription ? longDescription : ""));
		text->setWordWrap(true);
		text->setObjectName(QStringLiteral("chatTemplateList_descLabel"));
		top->addWidget(text, 1);
	}
	auto *tiles = new QHBoxLayout;
	tiles->setContentsMargins(0, 0, 0, 0);
	tiles->setSpacing(10);
	const int current = int(obs_data_get_int(settings, name));
	auto *group = new QButtonGroup(tiles);
	group->setExclusive(true);
	// The property remembers the tile chosen last. The group itself already has the new id when
	// idClicked arrives, so the previous one could not be asked for there.
	group->setProperty("selected", current);
	for (int style = 1; style <= 4; ++style)
		tiles->addWidget(new ChatTemplate(group, style, style == current));
	rowLayout->addLayout(top, 0);
	rowLayout->addLayout(tiles, 1);
	AddRowSpacing(vto_property_get_type(property), layout);
	layout->addRow(row);
	auto info = std::make_shared<VTOWidgetInfo>(this, property, group);
	rows.push_back(info);
	VTOWidgetInfo *raw = info.get();
	// A click on the tile already chosen also sends idClicked and is dropped here, so it causes no
	// store. Otherwise the property is updated before the report, and then the old and the new
	// tile are restyled: going from 2 to 4 refreshes tiles 2 and 4.
	connect(group, &QButtonGroup::idClicked, raw, [group, raw](int id) {
		const int previous = group->property("selected").toInt();
		if (id == previous)
			return;
		group->setProperty("selected", id);
		raw->ControlChanged();
		ui_step(QStringLiteral("property-window: chat theme button %1").arg(id).toUtf8());
		if (QAbstractButton *before = group->button(previous))
			vto_flush_style_recursive(before, -1);
		if (QAbstractButton *now = group->button(id))
			vto_flush_style_recursive(now, -1);
	});
}

// A plain font size row outside the nested objects: the value sits in the top-level settings under
// the property's own name, and the range comes from the property.
void VTOPropertiesView::AddChatFontSizeRow(obs_property_t *property, QFormLayout *layout)
{
	const char *name = obs_property_name(property);
	auto *row = new QWidget;
	row->setObjectName(QStringLiteral("chatFontSize"));
	auto *box = new QHBoxLayout(row);
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(20);
	auto *label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	label->setObjectName(QStringLiteral("label"));
	// The font sizes of the chat templates when the source names none.
	int minimum = 6, maximum = 72, step = 1;
	vto_property_get_int_range(property, &minimum, &maximum, &step);
	const int value = int(obs_data_get_int(settings, name));
	auto *slider = new SliderIgnoreScroll(Qt::Horizontal);
	slider->setObjectName(QStringLiteral("slider"));
	slider->setMinimum(minimum);
	slider->setMaximum(maximum);
	slider->setPageStep(step);
	slider->setValue(value);
	auto *spin = new VTOSpinBox;
	spin->setObjectName(QStringLiteral("spinBox"));
	spin->setRange(minimum, maximum);
	spin->setSingleStep(step);
	spin->setValue(value);
	auto *inner = new QHBoxLayout;
	inner->setContentsMargins(0, 0, 0, 0);
	inner->setSpacing(10);
	inner->addWidget(slider, 1);
	inner->addWidget(spin, 0);
	box->addWidget(label);
	box->addLayout(inner, 1);
	AddRowSpacing(vto_property_get_type(property), layout);
	if (layout)
		layout->addRow(row);
	// As in AddSliderLine the two controls follow each other, and the chain ends once the values
	// are equal.
	connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
	connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
	// The slider gets no info of its own. A drag reaches the settings through the spin box and is
	// reported once per value.
	auto info = std::make_shared<VTOWidgetInfo>(this, property, spin);
	connect(spin, qOverload<int>(&QSpinBox::valueChanged), info.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(info);
}
