/*
 * Puts one properties view over one source whose rows come from a function the test passes in.
 * viewOf stores the function, hands its address to the builder, makes the source and view, and
 * runs the event loop before it returns. Edits then show up in the form, the settings and two
 * counters.
 */
#pragma once
// A properties view over one fake source whose list the test writes.

#include "properties-fixture.hpp"

#include "main/VTOPropertiesView.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <functional>
#include <memory>

namespace obsui_test {

using ListFn = std::function<obs_properties_t *()>;

class ViewTest : public PropertiesTest {
protected:
	static obs_properties_t *callList(void *param) { return (*static_cast<ListFn *>(param))(); }

	VTOPropertiesView *viewOf(ListFn fn, const char *id = "vto_props_test_source", obs_data_t *initial = nullptr)
	{
		// The previous view goes first, since the lines below replace the list and the source it
		// was built on.
		view.reset();
		list = std::move(fn);
		setBuilder(callList, &list);
		source = makeSource(id, "view", initial);
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		applies = 0;
		changes = 0;
		view.reset(new VTOPropertiesView(
			settings.Get(), reinterpret_cast<obs_object_t *>(source.Get()),
			[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
			[this](void *o, obs_data_t *data) {
				++applies;
				obs_source_update(static_cast<obs_source_t *>(o), data);
			}));
		// Connected after construction, so a Changed sent by the constructor would not be counted.
		QObject::connect(view.get(), &OBSPropertiesView::Changed, view.get(), [this] { ++changes; });
		drain();
		// A camera's list comes from the getter thread.
		if (view->IsCameraSource())
			vto::test::waitUntil([this] { return !view->LoadingTip(); }, std::chrono::seconds(10));
		return view.get();
	}
	QFormLayout *form() { return qobject_cast<QFormLayout *>(view->TopLayout()); }
	obs_data_t *settings() { return view->GetSettings(); }

	void TearDown() override
	{
		view.reset();
		vto::alerts::clearHandler();
		PropertiesTest::TearDown();
	}

	ListFn list;
	OBSSourceAutoRelease source;
	std::unique_ptr<VTOPropertiesView> view;
	int applies = 0;
	int changes = 0;
};

} // namespace obsui_test
