#pragma once
// The user's own chat templates, carried by the scene collection.

#include <host-api/text-motion-template.h>

#include <QJsonArray>

#include <mutex>

class VTOChatTemplateDataHelper : public ITextMotionTemplateHelper {
public:
	static VTOChatTemplateDataHelper &instance();

	QJsonArray getCustomTemplates() const override;
	// TODO(VTOChatTemplateDataHelper): the chat themes' buttons and tabs; none until then.
	void initTemplateButtons() override {}
	QMap<int, QString> getTemplateGroups() override { return {}; }
	QButtonGroup *getButtonGroup(const QString &) override { return nullptr; }
	void resetButtonsChecked() override {}
	QString findGroupNameById(int) override { return {}; }
	int getDefaultTemplateId() override { return 0; }
	QStringList getTemplateGroupNames() override { return {}; }
	void detachButtons() override {}
	void setCustomTemplates(const QJsonArray &templates);

private:
	mutable std::mutex mutex;
	QJsonArray customTemplates;
};
