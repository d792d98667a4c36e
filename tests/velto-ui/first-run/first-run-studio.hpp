#pragma once
// What the first-run cases read of the studio the program entry shows, and
// the steps they play in it one after the other.

#include "obs-app.hpp"

#include "channels/ChannelsDataApi/ChannelCapsule.h"
#include "channels/ChannelsDataApi/VTOChannelsArea.h"
#include "main/VTOMainView.h"

#include <QLabel>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

namespace first_run_studio {

inline VTOMainView *shown_frame()
{
	VTOMainView *frame = App() ? qobject_cast<VTOMainView *>(App()->GetMainFrame()) : nullptr;
	return frame && frame->isVisible() ? frame : nullptr;
}

inline VTOChannelsArea *channels_area()
{
	VTOMainView *frame = shown_frame();
	return frame && frame->getChannelsArea() ? frame->getChannelsArea()->findChild<VTOChannelsArea *>() : nullptr;
}

// The strip's capsule of the channel while it shows, with the name it shows.
struct CapsuleSeen {
	bool shown = false;
	QString name;
};

inline CapsuleSeen capsule_of(const QString &uuid)
{
	CapsuleSeen seen;
	VTOChannelsArea *area = channels_area();
	if (!area)
		return seen;
	for (ChannelCapsule *capsule : area->findChildren<ChannelCapsule *>()) {
		if (capsule->channelID() != uuid || !capsule->isVisible())
			continue;
		const auto *name = capsule->findChild<QLabel *>(QStringLiteral("UserName"));
		seen.shown = true;
		seen.name = name && name->isVisible() ? name->text() : QString();
	}
	return seen;
}

// Steps run one after the other from a timer, each until it says it is done;
// a run that does not end in time is ended by the case's bound.
class Steps : public QObject {
public:
	using Step = std::function<bool()>;
	Steps(QList<std::pair<QString, Step>> steps, QObject *parent) : QObject(parent), steps(std::move(steps))
	{
		connect(&poll, &QTimer::timeout, this, [this] {
			if (index >= this->steps.size())
				return;
			if (this->steps[index].second())
				++index;
		});
		poll.start(50);
	}
	QString current() const { return index < steps.size() ? steps[index].first : QStringLiteral("done"); }

private:
	QList<std::pair<QString, Step>> steps;
	qsizetype index = 0;
	QTimer poll;
};

} // namespace first_run_studio
