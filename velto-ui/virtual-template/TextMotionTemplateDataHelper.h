#pragma once
// The text-motion templates as buttons, one button group per catalogue
// group (its id in lower case), exactly one button checked across all.
// UI thread only.

#include "main/VTOTemplateButton.h"

#include <host-api/text-motion-template.h>

#include <QButtonGroup>
#include <QMap>
#include <QObject>
#include <QPointer>

// The text-motion list's tile.
class TextMotionTemplateButton : public VTOTemplateButton {
	Q_OBJECT
public:
	explicit TextMotionTemplateButton(QWidget *parent = nullptr) : VTOTemplateButton(parent) {}
};

class TextMotionTemplateDataHelper : public QObject, public ITextMotionTemplateHelper {
	Q_OBJECT
public:
	static TextMotionTemplateDataHelper &instance();
	explicit TextMotionTemplateDataHelper(QObject *parent = nullptr);

	void initTemplateButtons() override;
	QMap<int, QString> getTemplateGroups() override;
	QButtonGroup *getButtonGroup(const QString &groupName) override;
	void resetButtonsChecked() override;
	QString findGroupNameById(int id) override;
	int getDefaultTemplateId() override;
	QStringList getTemplateGroupNames() override;
	void detachButtons() override;

	// The id of an item id: the number after its last "_", 0 without one.
	static int templateIdOf(const QString &itemId);

public slots:
	void updateButtonsStyle();

private:
	void createButtonGroups();
	QButtonGroup *ensureButtonGroup(const QString &name);

	QMap<QString, QPointer<QButtonGroup>> buttonGroups;
};
