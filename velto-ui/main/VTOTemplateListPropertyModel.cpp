/*
 * Queues requests for a tile group until the templates are loaded, then builds a separate group
 * for each requester. The first request starts loadTemplates, which sets m_state and calls
 * notifyWaiting; requests made after loading has ended skip the queue.
 */
#include "VTOTemplateListPropertyModel.h"

#include "main/object-validity.hpp"

#include <QGridLayout>
#include <QStringList>

#include <utility>

namespace {

// QPointer turns null when the receiver is destroyed. A request made with a null receiver counts
// as gone too, so its callbacks do not run.
bool template_list_receiver_alive(const QPointer<QObject> &receiver)
{
	return receiver && vto_object_is_valid(receiver.data());
}

} // namespace

void VTOTemplateListPropertyModel::getButtonGroup(QObject *receiver, std::function<void()> loading, ReadyCallback ready)
{
	const QPointer<QObject> guard(receiver);
	if (m_state == Loaded || m_state == LoadFailed) {
		answer({guard, std::move(ready)});
		return;
	}
	const bool start = m_state == NotLoaded;
	if (start)
		m_state = Loading;
	// Queued before loadTemplates runs, because an implementation may call notifyWaiting from
	// inside it, as the viewer-count model does; queued later, this request would miss its answer.
	m_waiting.append({guard, std::move(ready)});
	if (loading && template_list_receiver_alive(guard))
		loading();
	if (start)
		loadTemplates();
}

void VTOTemplateListPropertyModel::answer(const Waiting &request) const
{
	IButtonGroup *group = buildGroup();
	if (!template_list_receiver_alive(request.receiver) || !request.ready) {
		// The group has no parent and nobody has received it yet, so it is released here or it
		// would leak.
		if (group)
			group->release();
		return;
	}
	request.ready(m_state == Loaded, group);
}

void VTOTemplateListPropertyModel::notifyWaiting()
{
	if (m_state != Loaded && m_state != LoadFailed)
		return;
	// A ready callback may ask again: it is answered at once, not from this list.
	const QList<Waiting> waiting = std::exchange(m_waiting, {});
	for (const Waiting &request : waiting)
		answer(request);
}

vto::ITemplateListPropertyModel::IButtonGroup *VTOTemplateListPropertyModel::buildGroup() const
{
	if (m_state != Loaded || m_templates.isEmpty())
		return nullptr;
	auto *group = new VTOTemplateButtonGroup;
	auto *grid = new QGridLayout(group);
	grid->setContentsMargins(0, 0, 0, 0);
	grid->setSpacing(12);
	grid->setAlignment(Qt::AlignLeft);
	for (int i = 0; i < m_templates.size(); ++i) {
		auto *tile = new VTOTemplateButton(group);
		tile->setTemplateMovie(m_templates.at(i).moviePath, m_templates.at(i).value);
		// Four tiles a row: index 5 goes to row 1, column 1.
		grid->addWidget(tile, i / 4, i % 4);
	}
	return group;
}

VTOViewerCountTemplateListPropertyModel *VTOViewerCountTemplateListPropertyModel::instance()
{
	static VTOViewerCountTemplateListPropertyModel model;
	return &model;
}

void VTOViewerCountTemplateListPropertyModel::loadTemplates()
{
	static const QStringList movies = {
		QStringLiteral(":/viewer-count/resource/images/template-01.png"),
		QStringLiteral(":/viewer-count/resource/images/template-02.png"),
		QStringLiteral(":/viewer-count/resource/images/template-03.png"),
		QStringLiteral(":/viewer-count/resource/images/template-04.png"),
		QStringLiteral(":/viewer-count/resource/images/template-05.png"),
		QStringLiteral(":/viewer-count/resource/images/template-06.png"),
	};
	// Cleared first so that loading again cannot double the list. The value is the list index, so
	// template-01 has value 0.
	m_templates.clear();
	for (int value = 0; value < movies.size(); ++value)
		m_templates.append({value, movies.at(value)});
	m_state = Loaded;
	notifyWaiting();
}
