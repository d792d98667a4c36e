#pragma once
// The chat source's themes: the built-in ones and the fonts from
// chatv2source.json (the downloaded copy when it is not older than the one
// compiled in), and the user's My Theme entries, which belong to the scene
// collection. It owns the theme buttons the properties page places.
// UI thread only, except the copy the collection save reads.

#include <host-api/text-motion-template.h>

#include <QButtonGroup>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <mutex>
#include <string>

struct ChatThemeItem {
	int itemId = 0;
	QString title;
	QString imagePath;
	QString backgroundColor;
};

class VTOChatTemplateDataHelper : public ITextMotionTemplateHelper {
public:
	static VTOChatTemplateDataHelper &instance();
	// Reads the theme data at once; tests build their own stores.
	VTOChatTemplateDataHelper();
	~VTOChatTemplateDataHelper() override;

	void initTemplateButtons() override;
	QMap<int, QString> getTemplateGroups() override;
	QButtonGroup *getButtonGroup(const QString &groupName) override;
	void resetButtonsChecked() override;
	QString findGroupNameById(int id) override;
	int getDefaultTemplateId() override;
	QStringList getTemplateGroupNames() override;
	void detachButtons() override;
	QJsonObject getChatTemplateById(int id) override;
	bool saveCustomTemplate(obs_data_t *settings, int baseId) override;
	QJsonArray getCustomTemplates() const override;
	QSet<QString> getTemplateTitles() override;
	void renameCustomTemplate(const QString &name, int id) override;
	void removeCustomTemplate(int id) override;
	QList<ChatFontInfo> getFontList() override;
	void deleteAllButtons() override;

	void setCustomTemplates(const QJsonArray &templates);
	QString makeCustomTemplateName() const;
	static QString motionStyleName(int style);
	static QString colorStyleName(int style);
	static void setJsonValueByPath(QJsonObject &object, const QStringList &path, const QVariant &value,
				       int depth = 0);
	// The id a new My Theme gets from its base theme, given the largest id
	// loaded so far.
	static int newCustomTemplateId(int largestId, int baseId);

	QList<ChatThemeItem> groupItemsOf(const QString &groupName) const { return groupItems.value(groupName); }

	static QString libraryCopyPath();
	static constexpr const char *builtinCopyPath = ":/Configs/resource/DefaultResources/chatv2source.json";

private:
	void loadChatTemplateData();
	void loadThemeGroup(const QString &groupName, const QJsonArray &themes);
	void loadFontList(const QJsonArray &list, const QString &language);
	void reloadCustomTemplates();
	// The chat overlays take the user's themes from the module.
	void publishCustomTemplates() const;
	void createButtonGroups();

	int defaultTemplateId = 0;
	QMap<int, QString> templateGroups;
	QMap<QString, QList<ChatThemeItem>> groupItems;
	QMap<QString, QPointer<QButtonGroup>> buttonGroups;
	QMap<int, QJsonObject> templateById;
	QJsonArray customTemplates;
	QSet<QString> titles;
	std::string enteredName;
	QList<ChatFontInfo> fonts;
	QString language;
	// The collection save may read the My Theme array off the UI thread.
	mutable std::mutex customMutex;
};
