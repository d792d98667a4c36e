/*
 * Keeps the chat themes on offer, the shipped ones and the user's own, together with their fonts,
 * titles and buttons. The constructor reads the theme file; the user's themes arrive through
 * setCustomTemplates and are turned into items by reloadCustomTemplates. initTemplateButtons then
 * makes the buttons that are still lacking, and saveCustomTemplate copies a base theme, lays the
 * current chat settings over it and appends the result. customMutex guards the array of the user's
 * themes, which also goes out as JSON to the chat overlay; the other members have no lock of their
 * own.
 */
#include "VTOChatTemplateDataHelper.h"

#include "common/VTONameDialog.h"
#include "locale.hpp"
#include "main/VTOChatTemplateButton.h"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "window-basic-main-handle.hpp"

#include <host-api/source-names.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/theme-fonts.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOColorValue.h>

#include <QAbstractButton>
#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <obs.hpp>

#include <algorithm>

namespace {

// Tile backgrounds for the user's themes. saveCustomTemplate picks one at random and stores it in
// the theme, so a theme keeps its colour.
const QStringList k_custom_color_palette = {"#755074", "#336E67", "#363E4B", "#475A5E", "#725B5A", "#474566",
					    "#986E96", "#4B9A90", "#5C6A7E", "#647E85", "#937675", "#656193",
					    "#523751", "#224D48", "#232932", "#313F42", "#513F3F", "#2F2D43"};

// The theme data is looked up in "ko" or "en" only; a user of another language gets the English
// titles, fonts and pictures.
QString store_language()
{
	return vto_get_current_language_short_str() == QLatin1String("ko") ? QStringLiteral("ko")
									   : QStringLiteral("en");
}

QJsonObject read_copy(const QString &path)
{
	QJsonObject data;
	if (!vto_read_json(data, path))
		return {};
	return data;
}

// A theme's picture is compiled in, as a PNG or, for the themes drawn since,
// as the SVG drawing itself.
QString theme_picture(const QString &language, int itemId)
{
	const QString png =
		QString::fromLatin1(":/resource/images/chat-template-source/%1_%2.png").arg(language).arg(itemId);
	const QString svg =
		QString::fromLatin1(":/resource/images/chat-template-source/%1_%2.svg").arg(language).arg(itemId);
	return QFile::exists(png) || !QFile::exists(svg) ? png : svg;
}

QString custom_picture(int itemId)
{
	// The last digit picks one of ten pictures: id 2103 gives 3 + 1, so ic_chat_mytheme_4.svg.
	// newCustomTemplateId keeps the base theme's last two digits, so themes with the same base
	// share a picture.
	return QString::fromLatin1(":/resource/images/chat-template-source/ic_chat_mytheme_%1.svg")
		.arg(itemId % 10 + 1);
}

QString color_text(long long value)
{
	// The name has the form #rrggbb and drops any alpha; saveCustomTemplate stores the opacity in
	// separate color_alpha fields.
	QColor color = vto_qint64_to_qcolor(value);
	return color.name(QColor::HexRgb);
}

void delete_button(QAbstractButton *button)
{
	button->setParent(nullptr);
	delete button;
}

} // namespace

VTOChatTemplateDataHelper &VTOChatTemplateDataHelper::instance()
{
	static VTOChatTemplateDataHelper helper;
	return helper;
}

VTOChatTemplateDataHelper::VTOChatTemplateDataHelper()
{
	loadChatTemplateData();
}

// The buttons live in the page that shows them or die with deleteAllButtons.
VTOChatTemplateDataHelper::~VTOChatTemplateDataHelper() = default;

QString VTOChatTemplateDataHelper::libraryCopyPath()
{
	return vto::rsm::getItemPath(QStringLiteral("library"), QStringLiteral("library_Policy_PC"),
				     QStringLiteral("Library_Policy_PC/chatv2source/")) +
	       QStringLiteral("chatv2source.json");
}

void VTOChatTemplateDataHelper::loadChatTemplateData()
{
	language = store_language();
	const QJsonObject library = read_copy(libraryCopyPath());
	const QJsonObject builtin = read_copy(QString::fromLatin1(builtinCopyPath));
	// The built-in copy is used only when it is newer: with versions 5 and 5 the library copy
	// stays, while a library copy that cannot be read counts as 0, and 0 < 5 picks the built-in
	// one.
	const bool useBuiltin = library.value("version").toInt() < builtin.value("version").toInt();
	const QJsonObject &data = useBuiltin ? builtin : library;

	const QJsonArray themes = data.value("default_template").toArray();
	defaultTemplateId = themes.isEmpty() ? 0 : themes.first().toObject().value("itemId").toInt();
	loadThemeGroup(QStringLiteral("theme"), themes);
	// The map sorts by these numbers, which puts "theme" before "my" in getTemplateGroupNames.
	templateGroups.insert(0, QStringLiteral("theme"));
	templateGroups.insert(1, QStringLiteral("my"));
	loadFontList(data.value("default_font_list").toArray(), language);
}

void VTOChatTemplateDataHelper::loadThemeGroup(const QString &groupName, const QJsonArray &themes)
{
	QList<ChatThemeItem> items;
	for (const QJsonValue &value : themes) {
		const QJsonObject theme = value.toObject();
		ChatThemeItem item;
		item.itemId = theme.value("itemId").toInt();
		item.title = theme.value("title").toObject().value(language).toString();
		item.imagePath = theme_picture(language, item.itemId);
		items.append(item);
		templateById.insert(item.itemId, theme);
		titles.insert(item.title);
	}
	groupItems.insert(groupName, items);
}

// Adds to fonts without clearing it, so a second call with the same list would double the entries.
void VTOChatTemplateDataHelper::loadFontList(const QJsonArray &list, const QString &lang)
{
	for (const QJsonValue &value : list) {
		const QJsonObject family = value.toObject().value("web_qt_family_name").toObject();
		const QJsonObject ui = value.toObject().value("ui_name").toObject().value(lang).toObject();
		ChatFontInfo font;
		font.webFamily = family.value("web_family").toString();
		// The tile applies the installed family that stands in for the theme's.
		font.qtFamily = QString::fromUtf8(
			vto_theme_font_family(family.value("qt_family").toString().toUtf8().constData()));
		font.weight = family.value("weight").toInt();
		font.fontSize = family.value(lang).toObject().value("font_size").toInt();
		font.name = ui.value("name").toString();
		font.index = ui.value("index").toInt();
		font.width = ui.value("width").toInt();
		font.resourceName = ui.value("resource_name").toString();
		// Keeps fonts sorted by index, equal ones in file order: with 1 and 3 present, another 1
		// goes before the 3, and a 4 finds no larger one and goes to the end.
		const auto after = std::find_if(fonts.begin(), fonts.end(),
						[&](const ChatFontInfo &other) { return other.index > font.index; });
		fonts.insert(after, font);
	}
}

// Rebuilds the "my" items from customTemplates, then tells the overlay and saves the project. It
// makes no buttons; those follow with initTemplateButtons.
void VTOChatTemplateDataHelper::reloadCustomTemplates()
{
	groupItems.remove(QStringLiteral("my"));
	QList<ChatThemeItem> items;
	for (const QJsonValue &value : getCustomTemplates()) {
		const QJsonObject theme = value.toObject();
		ChatThemeItem item;
		item.itemId = theme.value("itemId").toInt();
		item.title = theme.value("title").toString();
		item.backgroundColor = theme.value("backgroundColor").toString();
		item.imagePath = custom_picture(item.itemId);
		items.append(item);
		templateById.insert(item.itemId, theme);
		titles.insert(item.title);
	}
	groupItems.insert(QStringLiteral("my"), items);
	publishCustomTemplates();
	main_window_save_project(App() ? App()->GetMainWindow() : nullptr);
}

void VTOChatTemplateDataHelper::createButtonGroups()
{
	for (auto it = groupItems.cbegin(); it != groupItems.cend(); ++it) {
		auto *group = new QButtonGroup;
		group->setExclusive(true);
		buttonGroups.insert(it.key(), group);
	}
}

// Brings the buttons up to date with the items: groups and buttons already there are kept, missing
// ones are made.
void VTOChatTemplateDataHelper::initTemplateButtons()
{
	// Must come first: it also creates the "my" entry when the user has no theme yet, so that
	// createButtonGroups makes a group for it.
	reloadCustomTemplates();
	if (buttonGroups.isEmpty())
		createButtonGroups();
	for (auto it = groupItems.cbegin(); it != groupItems.cend(); ++it) {
		QPointer<QButtonGroup> &group = buttonGroups[it.key()];
		// A group made before its first entries, or deleted by someone else.
		if (!group) {
			group = new QButtonGroup;
			group->setExclusive(true);
		}
		for (const ChatThemeItem &item : it.value()) {
			if (!findGroupNameById(item.itemId).isEmpty())
				continue;
			// The pointer is not kept, as later code finds the button through its group. That
			// needs both the group's id and the "ID" property to equal itemId:
			// removeCustomTemplate asks the group, findGroupNameById reads the property.
			// newCustomTemplateId gives no id below 1100, so the comparison tells a user's theme
			// from a shipped one.
			new ChatTemplate(group, item.itemId, item.title, item.imagePath, item.itemId >= 1100,
					 item.backgroundColor);
		}
	}
}

QMap<int, QString> VTOChatTemplateDataHelper::getTemplateGroups()
{
	return templateGroups;
}

QButtonGroup *VTOChatTemplateDataHelper::getButtonGroup(const QString &groupName)
{
	return buttonGroups.value(groupName).data();
}

void VTOChatTemplateDataHelper::resetButtonsChecked()
{
	for (const QPointer<QButtonGroup> &group : std::as_const(buttonGroups)) {
		if (!group)
			continue;
		// An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
		// the checks are cleared.
		group->setExclusive(false);
		for (QAbstractButton *button : group->buttons())
			button->setChecked(false);
		group->setExclusive(true);
	}
}

QString VTOChatTemplateDataHelper::findGroupNameById(int id)
{
	for (auto it = buttonGroups.cbegin(); it != buttonGroups.cend(); ++it) {
		if (!it.value())
			continue;
		for (QAbstractButton *button : it.value()->buttons())
			if (button->property("ID").toInt() == id)
				return it.key();
	}
	return {};
}

int VTOChatTemplateDataHelper::getDefaultTemplateId()
{
	return defaultTemplateId;
}

QStringList VTOChatTemplateDataHelper::getTemplateGroupNames()
{
	return templateGroups.values();
}

// Takes the buttons out of the page that shows them, so that the page's destruction does not
// delete them. They stay in their groups and can be placed again.
void VTOChatTemplateDataHelper::detachButtons()
{
	for (const QPointer<QButtonGroup> &group : std::as_const(buttonGroups)) {
		if (!group)
			continue;
		for (QAbstractButton *button : group->buttons())
			button->setParent(nullptr);
	}
}

QJsonObject VTOChatTemplateDataHelper::getChatTemplateById(int id)
{
	return templateById.value(id);
}

QJsonArray VTOChatTemplateDataHelper::getCustomTemplates() const
{
	std::lock_guard lock(customMutex);
	return customTemplates;
}

// Replaces the stored array and tells the overlay; items and titles follow only at the next
// reloadCustomTemplates.
void VTOChatTemplateDataHelper::setCustomTemplates(const QJsonArray &templates)
{
	{
		std::lock_guard lock(customMutex);
		customTemplates = templates;
	}
	// Outside the block above, since publishing takes customMutex again through
	// getCustomTemplates.
	publishCustomTemplates();
}

void VTOChatTemplateDataHelper::publishCustomTemplates() const
{
	const QByteArray json = QJsonDocument(getCustomTemplates()).toJson(QJsonDocument::Compact);
	calldata_t data = {};
	calldata_set_string(&data, "themes", json.constData());
	// No overlay module loaded: nobody to tell.
	if (obs_initialized())
		proc_handler_call(obs_get_proc_handler(), "chat_overlay_custom_themes", &data);
	calldata_free(&data);
}

QSet<QString> VTOChatTemplateDataHelper::getTemplateTitles()
{
	return titles;
}

void VTOChatTemplateDataHelper::renameCustomTemplate(const QString &name, int id)
{
	std::lock_guard lock(customMutex);
	for (qsizetype i = 0; i < customTemplates.size(); ++i) {
		QJsonObject theme = customTemplates.at(i).toObject();
		if (theme.value("itemId").toInt() != id)
			continue;
		// Old title out before the new one in: the other way round, renaming a theme to its
		// present name would drop that name from titles.
		titles.remove(theme.value("title").toString());
		theme.insert("title", name);
		// theme is a copy of the element, so the change counts only once it is put back.
		customTemplates.replace(i, theme);
		titles.insert(name);
		return;
	}
}

void VTOChatTemplateDataHelper::removeCustomTemplate(int id)
{
	{
		std::lock_guard lock(customMutex);
		for (qsizetype i = 0; i < customTemplates.size(); ++i) {
			const QJsonObject theme = customTemplates.at(i).toObject();
			if (theme.value("itemId").toInt() != id)
				continue;
			titles.remove(theme.value("title").toString());
			customTemplates.removeAt(i);
			break;
		}
	}
	publishCustomTemplates();
	QButtonGroup *group = getButtonGroup(QStringLiteral("my"));
	if (QAbstractButton *button = group ? group->button(id) : nullptr) {
		group->removeButton(button);
		delete_button(button);
	}
}

QList<ChatFontInfo> VTOChatTemplateDataHelper::getFontList()
{
	return fonts;
}

// After this the next initTemplateButtons makes groups and buttons anew, since the map is empty.
void VTOChatTemplateDataHelper::deleteAllButtons()
{
	for (const QPointer<QButtonGroup> &group : std::as_const(buttonGroups)) {
		if (!group)
			continue;
		// buttons() returns a copy of the list, so deleting while looping is allowed. A
		// QButtonGroup does not own its buttons, so they are deleted one by one before it.
		for (QAbstractButton *button : group->buttons())
			delete_button(button);
		delete group.data();
	}
	buttonGroups.clear();
}

QString VTOChatTemplateDataHelper::motionStyleName(int style)
{
	switch (style) {
	case 0:
		return QStringLiteral("shaking");
	case 1:
		return QStringLiteral("random");
	case 2:
		return QStringLiteral("wave");
	default:
		return {};
	}
}

QString VTOChatTemplateDataHelper::colorStyleName(int style)
{
	// -1 is the single colour: the shipped themes write no style word for it,
	// and "pastel" there gave a saved theme pastel lines in place of its colour.
	if (style < 0)
		return {};
	return style == 1 ? QStringLiteral("bibid") : QStringLiteral("pastel");
}

QString VTOChatTemplateDataHelper::makeCustomTemplateName() const
{
	const QString pattern = QStringLiteral("My Theme - %1");
	if (titles.isEmpty())
		return pattern.arg(1);
	QString name;
	// titles also holds the shipped names. With n titles, at least one of them not of this
	// pattern, one of the numbers 1 to n is free: "Basic" and "My Theme - 1" lead to "My Theme -
	// 2".
	for (qsizetype k = 1; k <= titles.size(); ++k) {
		name = pattern.arg(k);
		if (!titles.contains(name))
			return name;
	}
	return name;
}

void VTOChatTemplateDataHelper::setJsonValueByPath(QJsonObject &object, const QStringList &path, const QVariant &value,
						   int depth)
{
	if (depth >= path.size())
		return;
	const QString &key = path.at(depth);
	if (depth == path.size() - 1) {
		object.insert(key, QJsonValue::fromVariant(value));
		return;
	}
	// A step that is missing or not an object starts as an empty one, so absent branches are
	// created on the way.
	QJsonObject child = object.value(key).toObject();
	setJsonValueByPath(child, path, value, depth + 1);
	// child is a copy; without this the nested change would be lost. For a/b, the inner call puts
	// b into the copy of a, and a goes back here.
	object.insert(key, child);
}

int VTOChatTemplateDataHelper::newCustomTemplateId(int largestId, int baseId)
{
	// A My Theme based on a My Theme counts as based on the built-in theme it
	// came from: the remainder is kept and ids grow by blocks of a hundred
	// instead of doubling with every save.
	const int builtinBase = 1000 + baseId % 100;
	// Largest 1005 and base 1003 give 11 * 100 + 1003 = 2103; saving again from 2103 gives 22 *
	// 100 + 1003 = 3203. The sum is above largestId, so the id is new, and with no theme at all it
	// is still at least 1100.
	return (largestId / 100 + 1) * 100 + builtinBase;
}

bool VTOChatTemplateDataHelper::saveCustomTemplate(obs_data_t *settings, int baseId)
{
	if (getCustomTemplates().size() >= 10) {
		VTOAlertView::information(nullptr, lookup_text("Alert.Title"),
					  lookup_text("ChatTemplate.Over.Number.Ten"), QDialogButtonBox::Ok,
					  QDialogButtonBox::Ok);
		return false;
	}
	const QString proposal = makeCustomTemplateName();
	// Asks again until the name is neither empty nor in titles, which includes the shipped themes'
	// names; cancelling ends the save.
	for (;;) {
		if (!ask_for_name(nullptr, lookup_text("ChatTemplate.Rename.Title"),
				  lookup_text("ChatTemplate.Rename.Content"), enteredName, proposal, 100))
			return false;
		if (enteredName.empty()) {
			message_box_warning(nullptr, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"));
			continue;
		}
		if (titles.contains(QString::fromStdString(enteredName))) {
			message_box_warning(nullptr, lookup_text("Alert.Title"),
					    lookup_text("ChatTemplate.Rename.Exist"));
			continue;
		}
		break;
	}
	const QString lang = store_language();

	// A copy, so the base theme stays as it is; values that the settings do not cover are
	// inherited from it.
	QJsonObject theme = templateById.value(baseId);
	const int largest = templateById.isEmpty() ? 0 : templateById.lastKey();
	theme.insert("itemId", newCustomTemplateId(largest, baseId));
	theme.insert("title", QString::fromStdString(enteredName));
	theme.insert("backgroundColor",
		     k_custom_color_palette.at(QRandomGenerator::global()->bounded(k_custom_color_palette.size())));

	OBSDataAutoRelease font = obs_data_get_obj(settings, "Chat.Font");
	OBSDataAutoRelease textColor = obs_data_get_obj(settings, "Chat.Text.Color");
	OBSDataAutoRelease bkColor = obs_data_get_obj(settings, "Chat.Bk.Color");
	OBSDataAutoRelease display = obs_data_get_obj(settings, "Chat.Display");
	OBSDataAutoRelease options = obs_data_get_obj(settings, "Chat.Options");
	OBSDataAutoRelease motion = obs_data_get_obj(settings, "Chat.Motion");
	// Paths are taken below "properties": chat_motion_properties/is_check sets is_check inside
	// chat_motion_properties inside properties.
	auto set = [&theme](const QString &leaf, const QVariant &value) {
		setJsonValueByPath(theme, (QStringLiteral("properties/") + leaf).split(QLatin1Char('/')), value);
	};
	enum class Read { Text, Flag, Number, Colour };
	struct Field {
		const char *path;
		obs_data_t *data;
		const char *key;
		Read read;
	};
	// Each row names the place in the theme, the settings object, the key in it and how to read
	// it. The spellings are keys of stored data, so changing one breaks the match.
	const Field fields[] = {
		{"chat_display_properties/platform_type/platform_list", display, "selectPlatformList", Read::Text},
		{"chat_display_properties/platform_icon_display/platform_icon/is_check", display, "isCheckPlatformIcon",
		 Read::Flag},
		{"chat_display_properties/platform_icon_display/level_icon/is_check", display, "isCheckLevelIcon",
		 Read::Flag},
		{"chat_display_properties/platform_icon_display/id_icon/is_check", display, "isCheckIdIcon",
		 Read::Flag},
		{"chat_options_properties/chat_sort/chat_wrap/is_check", options, "isCheckChatWrap", Read::Flag},
		{"chat_options_properties/chat_sort/chat_wrap/is_enable", options, "isEnableChatWrap", Read::Flag},
		{"chat_options_properties/chat_sort/chat_align/is_left", options, "isCheckLeftChatAlign", Read::Flag},
		{"chat_options_properties/chat_sort/chat_align/is_enable", options, "isEnableChatAlign", Read::Flag},
		{"chat_options_properties/chat_disapper_effect/is_on", options, "isCheckChatDisapperEffect",
		 Read::Flag},
		{"chat_options_properties/chat_box_size/width", settings, "chatWidth", Read::Number},
		{"chat_options_properties/chat_box_size/height", settings, "chatHeight", Read::Number},
		{"chat_motion_properties/is_check", motion, "isCheckChatMotion", Read::Flag},
		{"chat_font_properties/font_size/size_pt", font, "chatFontSize", Read::Number},
		{"chat_font_properties/font_outLine_color/outLine_size_pt", font, "chatFontOutlineSize", Read::Number},
		{"chat_font_properties/font_outLine_color/default_color_rgb_code", font, "chatFontOutlineColor",
		 Read::Colour},
		{"chat_text_color_properties/common_nick_text_color/is_single_color", textColor,
		 "isCheckNickTextSingleColor", Read::Flag},
		{"chat_text_color_properties/common_nick_text_color/default_color_rgb_code", textColor,
		 "nickTextDefaultColor", Read::Colour},
		{"chat_text_color_properties/manager_nick_text_color/default_color_rgb_code", textColor,
		 "mgrNickTextColor", Read::Colour},
		{"chat_text_color_properties/subcribe_text_color/default_color_rgb_code", textColor,
		 "subcribeTextColor", Read::Colour},
		{"chat_text_color_properties/message_text_color/default_color_rgb_code", textColor, "messageTextColor",
		 Read::Colour},
		{"chat_background_color_properties/single_background_color/default_color_rgb_code", bkColor,
		 "chatSingleBkColor", Read::Colour},
		{"chat_background_color_properties/single_background_color/color_alpha", bkColor, "chatSingleBkAlpha",
		 Read::Number},
		{"chat_background_color_properties/single_background_color/is_check", bkColor,
		 "isCheckChatSingleBkColor", Read::Flag},
		{"chat_background_color_properties/total_background_color/default_color_rgb_code", bkColor,
		 "chatTotalBkColor", Read::Colour},
		{"chat_background_color_properties/total_background_color/color_alpha", bkColor, "chatTotalBkAlpha",
		 Read::Number},
		{"chat_background_color_properties/total_background_color/is_check", bkColor, "isCheckChatTotalBkColor",
		 Read::Flag},
		{"chat_background_color_properties/chat_window_alpha", bkColor, "chatWindowAlpha", Read::Number},
	};
	// Values that need more than a plain read follow after the loop: styles become words, and font
	// names go under the current language only, so another language keeps the base theme's font.
	for (const Field &field : fields) {
		switch (field.read) {
		case Read::Text:
			set(field.path, QString::fromUtf8(obs_data_get_string(field.data, field.key)));
			break;
		case Read::Flag:
			set(field.path, obs_data_get_bool(field.data, field.key));
			break;
		case Read::Number:
			set(field.path, qint64(obs_data_get_int(field.data, field.key)));
			break;
		case Read::Colour:
			set(field.path, color_text(obs_data_get_int(field.data, field.key)));
			break;
		}
	}
	set("chat_motion_properties/motion_style", motionStyleName(int(obs_data_get_int(motion, "chatMotionStyle"))));
	set("chat_background_color_properties/single_background_color/color_style",
	    colorStyleName(int(obs_data_get_int(bkColor, "chatSingleColorStyle"))));
	set("chat_font_properties/common_font/selected_font/family/" + lang,
	    QString::fromUtf8(obs_data_get_string(font, "chatFontFamily")));
	set("chat_font_properties/common_font/selected_font/style/" + lang,
	    QString::fromUtf8(obs_data_get_string(font, "chatFontStyle")));

	{
		// The block ends before reloadCustomTemplates, which locks customMutex itself.
		std::lock_guard lock(customMutex);
		customTemplates.append(theme);
	}
	// Enters the new theme in the items, templateById and titles, so the next save sees its id and
	// name.
	reloadCustomTemplates();
	return true;
}
