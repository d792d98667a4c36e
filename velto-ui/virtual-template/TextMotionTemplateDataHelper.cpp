/*
 * Turns the catalogue's groups and items into checkable tiles and keeps one choice across all the
 * groups. The button groups outlive a rebuild: initTemplateButtons() empties them and fills them
 * again, so pointers handed out earlier still serve. Tiles are made without a parent and may be
 * placed in a widget later; detachButtons() takes them back before that widget goes. Lookups
 * expect the lower-case group name used as the key.
 */
#include "TextMotionTemplateDataHelper.h"

#include "CategoryTextTemplate.h"
#include "TextMotionRemoteDataHandler.h"
#include "log/log-wrappers.hpp"

#include <host-api/version-check.h>
#include <libassetkit/assetkit.h>

#include <QAbstractButton>
#include <QVersionNumber>

namespace {

QButtonGroup *new_group()
{
	auto *group = new QButtonGroup;
	// The single choice spans several groups, which Qt's exclusive mode cannot do. An exclusive
	// group would also refuse to uncheck its checked button, which resetButtonsChecked() relies
	// on.
	group->setExclusive(false);
	return group;
}

QList<vto::rsm::Group> catalogue_groups()
{
	return vto::rsm::getResourceManager()->getGroups(CategoryTextTemplate::id());
}

} // namespace

TextMotionTemplateDataHelper &TextMotionTemplateDataHelper::instance()
{
	static TextMotionTemplateDataHelper helper;
	return helper;
}

TextMotionTemplateDataHelper::TextMotionTemplateDataHelper(QObject *parent) : QObject(parent) {}

int TextMotionTemplateDataHelper::templateIdOf(const QString &itemId)
{
	// "intro_1601" gives 1601. Text without an underscore is parsed whole, and a last part that is
	// not a number gives 0.
	return itemId.split(QLatin1Char('_')).last().toInt(nullptr, 10);
}

void TextMotionTemplateDataHelper::createButtonGroups()
{
	buttonGroups.clear();
	for (const vto::rsm::Group &group : catalogue_groups())
		buttonGroups.insert(group.groupId.toLower(), new_group());
}

QButtonGroup *TextMotionTemplateDataHelper::ensureButtonGroup(const QString &name)
{
	// The index operator adds an empty entry for a new name, so a group that joined the catalogue
	// after the first build is created here. An entry whose group was deleted elsewhere reads as
	// null and is filled again.
	QPointer<QButtonGroup> &group = buttonGroups[name];
	if (!group)
		group = new_group();
	return group;
}

void TextMotionTemplateDataHelper::initTemplateButtons()
{
	if (buttonGroups.isEmpty())
		createButtonGroups();
	for (auto it = buttonGroups.begin(); it != buttonGroups.end(); ++it) {
		if (!it.value())
			it.value() = new_group();
		// buttons() returns its own list, so removing from the group does not disturb the loop. A
		// button that has a parent is left for that parent to delete.
		for (QAbstractButton *button : it.value()->buttons()) {
			it.value()->removeButton(button);
			// Nobody else holds a button no widget took.
			if (!button->parent())
				button->deleteLater();
		}
	}
	const QVersionNumber version(vto_get_velto_version_major(), vto_get_velto_version_minor(),
				     vto_get_velto_version_patch());
	for (const vto::rsm::Group &catalogueGroup : catalogue_groups()) {
		const QString name = catalogueGroup.groupId.toLower();
		QButtonGroup *group = ensureButtonGroup(name);
		for (const vto::rsm::Item &item : catalogueGroup.items) {
			const QString limit = item.attrText(QStringLiteral("properties/versionLimit"));
			if (!limit.isEmpty()) {
				const QByteArray itemId = item.itemId.toUtf8(), text = limit.toUtf8();
				// No value means the limit could not be read, false that this version does not
				// meet it; either way the item gets no tile. An item without a limit is always
				// offered.
				const std::optional<bool> allowed = vto_check_version(text, version);
				if (!allowed) {
					log_warn(false, "text-template", __FILE__, __LINE__,
						 "item: %s, version: %s is a wrong format", itemId.constData(),
						 text.constData());
					continue;
				}
				if (!*allowed) {
					log_info(false, "text-template", __FILE__, __LINE__,
						 "item: %s, version: %s cannot be supported", itemId.constData(),
						 text.constData());
					continue;
				}
			}
			auto *button = new TextMotionTemplateButton(nullptr);
			button->setLabelText(item.itemId);
			// The number is stored twice: as the "ID" property, which findGroupNameById()
			// compares, and as the button's id within its group.
			const int id = templateIdOf(item.itemId);
			button->setProperty("ID", id);
			connect(button, &QAbstractButton::clicked, this,
				&TextMotionTemplateDataHelper::updateButtonsStyle);
			button->setGroupId(name);
			button->setTemplateMovie(item.file(0), -1);
			group->addButton(button, id);
		}
	}
}

QMap<int, QString> TextMotionTemplateDataHelper::getTemplateGroups()
{
	return TextMotionRemoteDataHandler::instance()->templateGroups();
}

QButtonGroup *TextMotionTemplateDataHelper::getButtonGroup(const QString &groupName)
{
	// value() is used rather than the index operator, so an unknown name gives null without adding
	// an entry to the map.
	return buttonGroups.value(groupName).data();
}

void TextMotionTemplateDataHelper::resetButtonsChecked()
{
	for (const QPointer<QButtonGroup> &group : std::as_const(buttonGroups)) {
		if (!group)
			continue;
		for (QAbstractButton *button : group->buttons())
			button->setChecked(false);
	}
}

QString TextMotionTemplateDataHelper::findGroupNameById(int id)
{
	// The map is walked in key order, so if two groups hold the same id, the alphabetically first
	// name is returned. An unknown id gives an empty string.
	for (auto it = buttonGroups.cbegin(); it != buttonGroups.cend(); ++it) {
		if (!it.value())
			continue;
		for (QAbstractButton *button : it.value()->buttons()) {
			if (button->property("ID").toInt() == id)
				return it.key();
		}
	}
	return {};
}

int TextMotionTemplateDataHelper::getDefaultTemplateId()
{
	const QList<vto::rsm::Group> groups = catalogue_groups();
	if (groups.isEmpty())
		return 1600;
	// A first group without items has no first template either.
	if (groups.first().items.isEmpty())
		return 1600;
	// Reads the part between the first and second underscore: "intro_1601" gives 1601, an id
	// without an underscore 0.
	return groups.first().items.first().itemId.section(QLatin1Char('_'), 1, 1).toInt(nullptr, 10);
}

QStringList TextMotionTemplateDataHelper::getTemplateGroupNames()
{
	return TextMotionRemoteDataHandler::instance()->templateGroups().values();
}

void TextMotionTemplateDataHelper::detachButtons()
{
	for (const QPointer<QButtonGroup> &group : std::as_const(buttonGroups)) {
		if (!group)
			continue;
		// A widget deletes its children, so without this the tiles would go with the page that
		// shows them. They stay in their groups, and being parentless are deleted at the next
		// initTemplateButtons().
		for (QAbstractButton *button : group->buttons())
			button->setParent(nullptr);
	}
}

void TextMotionTemplateDataHelper::updateButtonsStyle()
{
	// sender() is the clicked tile only when a signal led here; on a direct call it is null and
	// every checked button is unchecked.
	auto *clicked = qobject_cast<QAbstractButton *>(sender());
	for (const QPointer<QButtonGroup> &group : std::as_const(buttonGroups)) {
		if (!group)
			continue;
		for (QAbstractButton *button : group->buttons()) {
			// Clicking a tile that is already checked toggles it off before this runs, so it is
			// checked again to keep one choice.
			if (button == clicked && !button->isChecked())
				button->setChecked(true);
			else if (button != clicked && button->isChecked())
				button->setChecked(false);
		}
	}
}
