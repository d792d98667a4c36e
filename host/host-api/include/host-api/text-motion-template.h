#pragma once
// A template-data helper of the front end as plug-ins and views reach it:
// the template buttons of one kind (text motion, chat) grouped by tab, and
// the user's own templates of that kind.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <obs.h>

class QButtonGroup;

// A font the chat templates offer, in the current language.
struct ChatFontInfo {
	QString webFamily;
	QString qtFamily;
	QString name;
	int fontSize = 0;
	int weight = 0;
	// Position in the font picker.
	int index = 0;
	// Pixels of the name in the picker.
	int width = 0;
	// Key of the font's pictures in the picker.
	QString resourceName;
};

class ITextMotionTemplateHelper {
public:
	virtual ~ITextMotionTemplateHelper() {}
	// Builds the buttons anew; the old ones leave their groups.
	virtual void initTemplateButtons() = 0;
	// Tab index -> group name (lower case).
	virtual QMap<int, QString> getTemplateGroups() = 0;
	// Null when there is none under exactly that name.
	virtual QButtonGroup *getButtonGroup(const QString &groupName) = 0;
	virtual void resetButtonsChecked() = 0;
	// The group of the button whose "ID" is id; empty when none is.
	virtual QString findGroupNameById(int id) = 0;
	virtual int getDefaultTemplateId() = 0;
	virtual QStringList getTemplateGroupNames() = 0;
	// Takes every button out of its widget before the widgets go.
	virtual void detachButtons() = 0;

	// The chat templates' own: nothing for other kinds.
	virtual QJsonObject getChatTemplateById(int) { return {}; }
	virtual bool saveCustomTemplate(obs_data_t *, int) { return false; }
	// A copy: later changes do not reach it.
	virtual QJsonArray getCustomTemplates() const { return {}; }
	virtual QSet<QString> getTemplateTitles() { return {}; }
	virtual void renameCustomTemplate(const QString &, int) {}
	virtual void removeCustomTemplate(int) {}
	virtual QList<ChatFontInfo> getFontList() { return {}; }
	virtual void deleteAllButtons() {}
};
