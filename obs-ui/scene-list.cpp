#include "scene-list.hpp"

#include "plain-scene-list.hpp"

#include <QBoxLayout>
#include <QVariant>

#include <utility>

namespace {

OBSSceneList::Maker &scene_list_maker()
{
	static OBSSceneList::Maker maker;
	return maker;
}

} // namespace

OBSSceneList *OBSSceneList::make(QWidget *parent)
{
	if (const Maker &maker = scene_list_maker())
		if (OBSSceneList *list = maker(parent))
			return list;
	return new OBSPlainSceneList(parent);
}

OBSSceneList::Maker OBSSceneList::setMaker(Maker maker)
{
	return std::exchange(scene_list_maker(), std::move(maker));
}

OBSSceneList *OBSSceneList::takePlaceOf(QFrame *holder)
{
	QWidget *parent = holder->parentWidget();
	OBSSceneList *list = make(parent);
	list->setObjectName(holder->objectName());
	list->setSizePolicy(holder->sizePolicy());
	list->setMinimumSize(holder->minimumSize());
	list->setMaximumSize(holder->maximumSize());
	list->setFrameShape(holder->frameShape());
	list->setFrameShadow(holder->frameShadow());
	// The form's style-sheet hooks (cssNames and the like).
	for (const QByteArray &name : holder->dynamicPropertyNames())
		list->setProperty(name.constData(), holder->property(name.constData()));

	// The form's layout, under its name, for what the list puts in it.
	if (auto *form = qobject_cast<QBoxLayout *>(holder->layout())) {
		QLayout *own = list->layout();
		if (!own && form->direction() == QBoxLayout::TopToBottom)
			own = new QVBoxLayout(list);
		else if (!own && form->direction() == QBoxLayout::LeftToRight)
			own = new QHBoxLayout(list);
		else if (!own)
			own = new QBoxLayout(form->direction(), list);
		own->setObjectName(form->objectName());
		own->setContentsMargins(form->contentsMargins());
		own->setSpacing(form->spacing());
	}

	if (QLayout *outer = parent ? parent->layout() : nullptr)
		delete outer->replaceWidget(holder, list);
	// At once: a second widget of the same name must not be found.
	delete holder;
	return list;
}
