#pragma once
#include <utility>

// One handler hooked into an event of CommonTechnology: the main program's receiver and one of its
// member functions, linked into the event's list. Nodes are created by the hook operation and freed
// by the unhook operation; CommonTechnology never frees them otherwise.
template <typename Signature>
class EventHandlerNode;

template <typename R, typename... A>
class EventHandlerNode<R(A...)> {
 public:
  virtual ~EventHandlerNode() = default;
  // Arguments by value: every node gets its own copies; answer slots are shared pointers.
  virtual R invoke(A... args) = 0;
  virtual bool isReceiver(const void* object) const = 0;

  EventHandlerNode* next = nullptr;
};

template <typename Receiver, typename Signature>
class MemberHandlerNode;

template <typename Receiver, typename R, typename... A>
class MemberHandlerNode<Receiver, R(A...)> final : public EventHandlerNode<R(A...)> {
 public:
  using Handler = R (Receiver::*)(A...);
  MemberHandlerNode(Receiver* r, Handler h) : receiver(r), handler(h) {}

  R invoke(A... args) override { return (receiver->*handler)(std::move(args)...); }
  bool isReceiver(const void* object) const override { return object == receiver; }
  bool matches(const Receiver* object, Handler h) const { return object == receiver && h == handler; }

  Receiver* receiver;
  Handler handler;
};

namespace eventlist {

// Links a new node at the head of the list (newest handlers are called first). Always 0.
template <typename Signature, typename Receiver, typename Handler>
int add(EventHandlerNode<Signature>*& head, Receiver* receiver, Handler handler) {
  auto* node = new MemberHandlerNode<Receiver, Signature>(receiver, handler);
  node->next = head;
  head = node;
  return 0;
}

// Unlinks and deletes the first (newest) node of that receiver and member function: 0, or 1 when
// none matches.
template <typename Signature, typename Receiver, typename Handler>
int remove(EventHandlerNode<Signature>*& head, Receiver* receiver, Handler handler) {
  for (EventHandlerNode<Signature>** link = &head; *link != nullptr; link = &(*link)->next) {
    auto* node = dynamic_cast<MemberHandlerNode<Receiver, Signature>*>(*link);
    if (node != nullptr && node->matches(receiver, handler)) {
      *link = node->next;
      delete node;
      return 0;
    }
  }
  return 1;
}

}  // namespace eventlist

// Calls every node of a list in order. The answering events (int result) stop at the first node
// that answers other than 0 and return that answer; 0 when nobody answers.
template <typename Signature>
struct EventRaiser;

template <typename... A>
struct EventRaiser<void(A...)> {
  EventHandlerNode<void(A...)>* head;
  void operator()(A... args) const {
    for (auto* node = head; node != nullptr; node = node->next) node->invoke(args...);
  }
};

template <typename... A>
struct EventRaiser<int(A...)> {
  EventHandlerNode<int(A...)>* head;
  int operator()(A... args) const {
    for (auto* node = head; node != nullptr; node = node->next) {
      int answer = node->invoke(args...);
      if (answer != 0) return answer;
    }
    return 0;
  }
};
