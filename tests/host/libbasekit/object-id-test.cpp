/*
 * Object ids are checked here as an identity that outlasts the address: an id is given on the
 * first request, stays with its object and never fits a later object, even one built in the same
 * memory. The tests ask for an id, end or replace the object, then check the old id against the
 * pointer. Asking for an id numbers an object, so a check on an unnumbered object has to come
 * before any request for its id.
 */
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QEvent>

#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

TEST(BasekitObjectId, StableForAnObjectAndIncreasingAcrossObjects)
{
	QObject a;
	QObject b;
	const quint64 id_a = vto_get_qobject_id(&a);
	const quint64 id_b = vto_get_qobject_id(&b);

	EXPECT_NE(id_a, 0u);
	EXPECT_GT(id_b, id_a);
	EXPECT_EQ(vto_get_qobject_id(&a), id_a);
	EXPECT_TRUE(vto_check_qobject_id(&a, id_a));
	EXPECT_FALSE(vto_check_qobject_id(&a, id_b));
}

TEST(BasekitObjectId, ALaterObjectDoesNotPassForAnEarlierOne)
{
	auto first = std::make_unique<QObject>();
	const quint64 id = vto_get_qobject_id(first.get());
	first.reset();

	// Often lands at the same address as the one just freed.
	auto second = std::make_unique<QObject>();
	// The check runs while the second object has no id yet; the next line gives it one, which must
	// differ as well.
	EXPECT_FALSE(vto_check_qobject_id(second.get(), id));
	EXPECT_NE(vto_get_qobject_id(second.get()), id);
}

TEST(BasekitObjectId, NullAndUnnumberedObjectsFailTheCheck)
{
	QObject fresh;
	EXPECT_EQ(vto_get_qobject_id(nullptr), 0u);
	EXPECT_FALSE(vto_check_qobject_id(nullptr, 1));
	// Zero is the answer for a null pointer, so it must not match an object merely because that
	// object was never numbered.
	EXPECT_FALSE(vto_check_qobject_id(&fresh, 0));
	EXPECT_FALSE(vto_check_qobject_id(&fresh, 1));
}

// An object in a page of its own, so the page can be made unreadable once
// the object is gone: any read of the dead object then crashes.
class ObjectInOwnPage {
public:
	ObjectInOwnPage()
	{
		size_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
		page_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	}
	~ObjectInOwnPage() { munmap(page_, size_); }
	QObject *make() { return new (page_) QObject; }
	// Only the destructor runs, since the storage belongs to the mapping. A delete would hand
	// mapped memory to the heap.
	void destroy(QObject *object) { object->~QObject(); }
	void lock() { mprotect(page_, size_, PROT_NONE); }
	void unlock() { mprotect(page_, size_, PROT_READ | PROT_WRITE); }
	bool valid() const { return page_ != MAP_FAILED; }

private:
	void *page_ = MAP_FAILED;
	size_t size_ = 0;
};

TEST(BasekitObjectId, ADestroyedObjectIsCheckedWithoutBeingTouched)
{
	ObjectInOwnPage page;
	ASSERT_TRUE(page.valid());
	QObject *first = page.make();
	const quint64 id = vto_get_qobject_id(first);
	ASSERT_TRUE(vto_check_qobject_id(first, id));
	page.destroy(first);

	page.lock();
	EXPECT_FALSE(vto_check_qobject_id(first, id));
	// The page must be writable again before the next object can be built in it.
	page.unlock();

	// A new object at the very same address is another object.
	QObject *second = page.make();
	EXPECT_FALSE(vto_check_qobject_id(second, id));
	const quint64 second_id = vto_get_qobject_id(second);
	EXPECT_NE(second_id, id);
	EXPECT_TRUE(vto_check_qobject_id(second, second_id));
	page.destroy(second);
}

// Notes the threads that changed the object's dynamic properties.
class PropertyWatch : public QObject {
public:
	std::vector<std::thread::id> changers;

protected:
	// Qt sends this event straight from setProperty in the calling thread, so the noted thread is
	// the one that made the change.
	bool event(QEvent *e) override
	{
		if (e->type() == QEvent::DynamicPropertyChange)
			changers.push_back(std::this_thread::get_id());
		return QObject::event(e);
	}
};

TEST(BasekitObjectId, AnotherThreadGetsTheIdWithoutChangingTheObject)
{
	PropertyWatch object;
	quint64 from_worker = 0, from_worker_again = 0;
	std::thread worker([&] {
		from_worker = vto_get_qobject_id(&object);
		from_worker_again = vto_get_qobject_id(&object);
	});
	worker.join();

	EXPECT_NE(from_worker, 0u);
	EXPECT_EQ(from_worker_again, from_worker);
	// The owner thread asks last, so an id kept per thread, or replaced once the owner asks, would
	// differ here.
	EXPECT_EQ(vto_get_qobject_id(&object), from_worker) << "one identity, whichever thread asked first";
	EXPECT_TRUE(vto_check_qobject_id(&object, from_worker));
	EXPECT_TRUE(object.changers.empty()) << "the object was changed from another thread";
	EXPECT_TRUE(object.dynamicPropertyNames().isEmpty());
}

} // namespace
