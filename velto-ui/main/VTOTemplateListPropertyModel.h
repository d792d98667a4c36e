#pragma once
// The template-list model: answers button-group requests, holding them while
// its templates load; and the viewer-count source's model.

#include "VTOTemplateButton.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class VTOTemplateListPropertyModel : public vto::ITemplateListPropertyModel {
public:
	enum State { NotLoaded = 0, Loading = 1, Loaded = 2, LoadFailed = 3 };
	struct Template {
		int value = 0;
		QString moviePath;
	};
	using ReadyCallback = std::function<void(bool ok, IButtonGroup *group)>;

	void getButtonGroup(QObject *receiver, std::function<void()> loading, ReadyCallback ready) override;
	// Sets templates and state (Loaded or LoadFailed) and calls notifyWaiting.
	virtual void loadTemplates() = 0;

	int state() const { return m_state; }
	const QList<Template> &templates() const { return m_templates; }

protected:
	// Answers and forgets every waiting request, once loading has ended.
	void notifyWaiting();
	// A new group of the templates' tiles, four a row; null unless loaded with templates.
	IButtonGroup *buildGroup() const;

	int m_state = NotLoaded;
	QList<Template> m_templates;

private:
	struct Waiting {
		QPointer<QObject> receiver;
		ReadyCallback ready;
	};
	void answer(const Waiting &request) const;

	QList<Waiting> m_waiting;
};

// The viewer-count source's six templates; one per process.
class VTOViewerCountTemplateListPropertyModel : public VTOTemplateListPropertyModel {
public:
	static VTOViewerCountTemplateListPropertyModel *instance();
	// Process-wide: nothing to give up.
	void release() override {}
	void loadTemplates() override;
};
