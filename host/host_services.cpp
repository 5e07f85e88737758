// The 18 host services the plug-in uses, as entries of the service table.
// Each one logs its call, does what the host does, and returns the host's
// result or the one a test injected. Nothing throws out of a service.
#include <cstdio>
#include <cstring>
#include <exception>

#include "host_internals.h"

namespace tolvern_host {

using Internals = HostStandIn::Internals;

// Befriended by HostStandIn through Internals: the bodies of the services.
struct ServiceBodies {
  using Scope = Internals::Scope;

  // Gives the result a service hands back: `natural` unless a test has set an override for this
  // slot, in which case `OverriddenInt` replaces the value in place. Callers have done their work
  // by then, so an override made through here changes what the plug-in is told but not what the
  // host did.
  static std::int32_t IntResult(HostStandIn& host, ServiceSlot slot, std::int32_t natural) {
    std::int32_t value = natural;
    Internals::OverriddenInt(host, slot, value);
    return value;
  }

  // Picks the word in three steps: the window being created right now, else the newest open window
  // of the plug-in's class, else the host's fallback word. The result is therefore never null from
  // here; a null can only come from the fallback in `Serve`.
  static std::uint32_t* GetWindowData(HostStandIn& host, std::int32_t referenceNumber) {
    Scope scope(host, CallKind::Service, 0, "HostGetWindowData", {Internals::Int(referenceNumber)});
    std::uint32_t* word = &host.fallbackWindowData_;
    // Set only while `CreateWindow` is inside the plug-in's creation callback. It goes before the
    // search so that a call made during creation gets the new window's word.
    HostWindow* window = host.creating_;
    if (window == nullptr) {
      // Windows are appended as they are created, so walking backwards finds the newest match
      // first. With windows 1 and 3 open and of the plug-in's class, and 2 closed, window 3 is
      // chosen.
      for (auto it = host.windows_.rbegin(); it != host.windows_.rend(); ++it) {
        if (it->open && it->pluginClass) {
          window = &*it;
          break;
        }
      }
    }
    if (window != nullptr) {
      word = &window->dataWord;
    }
    // A mismatch is only reported; the word is still returned. While `referenceNumber_` is 0 there
    // is nothing to compare with, so no number is rejected.
    if (host.referenceNumber_ != 0 && referenceNumber != host.referenceNumber_) {
      Internals::ProtocolError(host, "HostGetWindowData with reference number " + std::to_string(referenceNumber) +
                                         ", not the one DLLInitPrivate received (" +
                                         std::to_string(host.referenceNumber_) + ")");
    }
    scope.Result(Internals::Address(host, word, nullptr));
    return word;
  }

  // Remembers the class code and value in the host. `CreateWindow` later compares its own class
  // code with `registeredClass_` to decide whether a window belongs to the plug-in, so
  // registration has to come before the windows it should apply to. A second call replaces the
  // first, and a wrong kind code is reported but still registers.
  static std::int32_t RegisterWindowClass(HostStandIn& host, std::uint32_t value, std::uint32_t kind,
                                          std::uint32_t classCode) {
    Scope scope(host, CallKind::Service, 5, "HostRegisterWindowClass",
                {Internals::Code(value), Internals::Code(kind), Internals::Code(classCode)});
    if (kind != host_abi::kWindowKindCode) {
      Internals::ProtocolError(host, "HostRegisterWindowClass with a kind code other than 'wind'");
    }
    host.classRegistered_ = true;
    host.registeredClass_ = classCode;
    host.registeredValue_ = value;
    std::int32_t result = IntResult(host, ServiceSlot::RegisterWindowClass, 1);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Copies the canvas into a frame of the host's own, so the plug-in can reuse its pixels as soon
  // as the call returns. A null canvas is reported and yields no frame, yet the result is still
  // `presentResult_` or its override.
  static std::int32_t PresentCanvas(HostStandIn& host, Canvas* canvas) {
    Scope scope(host, CallKind::Service, 9, "HostPresentCanvas", {Internals::Address(host, canvas, "canvas#")});
    if (canvas == nullptr) {
      Internals::ProtocolError(host, "HostPresentCanvas with a null canvas");
    } else {
      PresentedFrame frame;
      frame.frameIndex = host.frameIndex_;
      frame.image = RgbImage(canvas->width, canvas->height);
      // `pitch` counts pixels, not bytes, since it multiplies an index into `pixels`. With width 3
      // and pitch 4, pixel (2, 1) is read from index 1 * 4 + 2 = 6. A pitch below the width would
      // make rows overlap, so nothing is copied then and the image stays as it was constructed.
      if (canvas->pixels != nullptr && canvas->pitch >= canvas->width) {
        for (std::int32_t y = 0; y < frame.image.height; ++y) {
          for (std::int32_t x = 0; x < frame.image.width; ++x) {
            frame.image.set(x, y,
                            canvas->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas->pitch) +
                                           static_cast<std::size_t>(x)]);
          }
        }
      }
      // The sink has to see the frame before the next step, which moves it into `frames_` and
      // leaves this one emptied.
      if (host.presentSink_) {
        host.presentSink_(frame);
      }
      if (host.keepFrames_) {
        host.frames_.push_back(std::move(frame));
      }
      scope.Note("frame " + std::to_string(host.frameIndex_));
    }
    std::int32_t result = IntResult(host, ServiceSlot::PresentCanvas, host.presentResult_);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Shared by fonts and images: `loaded` counts loads per name, so the file is read only on the
  // first load of a name and later ones just raise the count. Each call is also entered in
  // `loads`, including failed ones and those with a null name.
  template <typename Resource>
  static std::int32_t LoadNamed(HostStandIn& host, ServiceSlot slot, const char* service, char* name,
                                std::map<std::string, HostStandIn::Loaded<Resource>>& loaded,
                                std::vector<HostStandIn::NamedLoad>& loads, const char* role) {
    Scope scope(host, CallKind::Service, static_cast<std::int32_t>(slot), service,
                {Internals::Text(host, name, role)});
    std::int32_t result = 0;
    std::int32_t injected = 0;
    // The override is asked for before any work, unlike in `FreeNamed`, because an injected 0 must
    // act as a real failure: nothing is loaded and a later draw with that name finds no resource.
    // An injected non-zero value still lets the load run and only replaces the result at the end.
    bool overridden = Internals::OverriddenInt(host, slot, injected);
    if (name == nullptr) {
      Internals::ProtocolError(host, std::string(service) + " with a null name");
    } else if (!(overridden && injected == 0)) {
      std::string text = name;
      auto found = loaded.find(text);
      if (found != loaded.end()) {
        ++found->second.count;
        result = 1;
      } else {
        Resource resource;
        std::string error = resource.LoadFile(host.resources_ + "/" + text);
        if (error.empty()) {
          // Keeps the caller's pointer next to the resource so `FreeNamed` can check that the same
          // buffer comes back. Only the load that creates the entry sets it; a repeated load
          // through another buffer leaves the first pointer in place.
          loaded[text] = HostStandIn::Loaded<Resource>{std::move(resource), name, 1};
          result = 1;
        } else {
          scope.Note(error);
        }
      }
    }
    if (overridden) {
      result = injected;
    }
    // The text is copied as well as the pointer, since the plug-in owns the buffer and may change
    // it later. The recorded result is the one the plug-in sees, after any override.
    loads.push_back({name, name != nullptr ? std::string(name) : std::string{}, result});
    scope.Result(Internals::Int(result));
    return result;
  }

  // Undoes one `LoadNamed`. After two loads of the same name the count is 2: the first free lowers
  // it to 1 and the resource stays usable, the second reaches 0 and drops it. A third finds no
  // entry, is reported as a protocol error and has the natural result 0.
  template <typename Resource>
  static std::int32_t FreeNamed(HostStandIn& host, ServiceSlot slot, const char* service, char* name,
                                std::map<std::string, HostStandIn::Loaded<Resource>>& loaded,
                                std::vector<HostStandIn::NamedLoad>& frees, const char* role) {
    Scope scope(host, CallKind::Service, static_cast<std::int32_t>(slot), service,
                {Internals::Text(host, name, role)});
    std::int32_t result = 0;
    if (name == nullptr) {
      Internals::ProtocolError(host, std::string(service) + " with a null name");
    } else {
      auto found = loaded.find(name);
      if (found == loaded.end()) {
        Internals::ProtocolError(host, std::string(service) + " of \"" + name + "\", which is not loaded");
      } else {
        // Compares addresses, not text; the lookup has already matched the text. Another buffer
        // with the same name is reported, but the free goes ahead.
        if (found->second.buffer != name) {
          Internals::ProtocolError(host, std::string(service) + " of \"" + name +
                                             "\" through another buffer than the load received");
        }
        if (--found->second.count == 0) {
          loaded.erase(found);
        }
        result = 1;
      }
    }
    // An injected result comes after the release, so a free that reports failure to the plug-in
    // has still lowered the count.
    result = IntResult(host, slot, result);
    frees.push_back({name, name != nullptr ? std::string(name) : std::string{}, result});
    scope.Result(Internals::Int(result));
    return result;
  }

  static std::int32_t LoadFont(HostStandIn& host, char* name) {
    return LoadNamed(host, ServiceSlot::LoadFont, "HostLoadFont", name, host.fonts_, host.fontLoads_, "font-name");
  }
  static std::int32_t FreeFont(HostStandIn& host, char* name) {
    return FreeNamed(host, ServiceSlot::FreeFont, "HostFreeFont", name, host.fonts_, host.fontFrees_, "font-name");
  }
  static std::int32_t LoadImage(HostStandIn& host, char* name) {
    return LoadNamed(host, ServiceSlot::LoadImage, "HostLoadImage", name, host.images_, host.imageLoads_,
                     "image-name");
  }
  static std::int32_t FreeImage(HostStandIn& host, char* name) {
    return FreeNamed(host, ServiceSlot::FreeImage, "HostFreeImage", name, host.images_, host.imageFrees_,
                     "image-name");
  }

  // Finds the font by the text of its name, so any buffer holding a loaded name will do here,
  // unlike when freeing. Drawing happens before the override is applied: an injected 0 reports
  // failure although the text is already on the canvas.
  static std::int32_t DrawText(HostStandIn& host, Canvas* canvas, char* fontName, std::int32_t x, std::int32_t y,
                               std::uint32_t colour, char* text) {
    Scope scope(host, CallKind::Service, 14, "HostDrawText",
                {Internals::Address(host, canvas, "canvas#"), Internals::Text(host, fontName, "font-name"),
                 Internals::Int(x), Internals::Int(y), Internals::Code(colour), Internals::Text(host, text, "text")});
    std::int32_t result = 0;
    if (canvas == nullptr || fontName == nullptr || text == nullptr) {
      Internals::ProtocolError(host, "HostDrawText with a null canvas, font name or text");
    } else {
      auto found = host.fonts_.find(fontName);
      if (found == host.fonts_.end()) {
        Internals::ProtocolError(host, std::string("HostDrawText with font \"") + fontName + "\", which is not loaded");
      } else {
        found->second.resource.Draw(*canvas, x, y, colour, text);
        result = 1;
      }
    }
    result = IntResult(host, ServiceSlot::DrawText, result);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Works as `DrawText` does, with the images loaded through `LoadImage`. `flags` is logged but
  // has no effect on the drawing, which uses the fixed `kBezelColour`.
  static std::int32_t DrawImage(HostStandIn& host, Canvas* canvas, char* imageName, std::int32_t x, std::int32_t y,
                                std::int32_t flags) {
    Scope scope(host, CallKind::Service, 24, "HostDrawImage",
                {Internals::Address(host, canvas, "canvas#"), Internals::Text(host, imageName, "image-name"),
                 Internals::Int(x), Internals::Int(y), Internals::Int(flags)});
    std::int32_t result = 0;
    if (canvas == nullptr || imageName == nullptr) {
      Internals::ProtocolError(host, "HostDrawImage with a null canvas or image name");
    } else {
      auto found = host.images_.find(imageName);
      if (found == host.images_.end()) {
        Internals::ProtocolError(host, std::string("HostDrawImage with image \"") + imageName +
                                           "\", which is not loaded");
      } else {
        found->second.resource.Draw(*canvas, x, y, HostStandIn::kBezelColour);
        result = 1;
      }
    }
    result = IntResult(host, ServiceSlot::DrawImage, result);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Builds a fresh linked list from `objects_` for each call and keeps it in `lists_` until
  // `FreeObjectList` gets its head back. With no objects the head is set to null, no list number
  // is used up, and the natural result is still 1.
  static std::int32_t GetObjectList(HostStandIn& host, void** head) {
    Scope scope(host, CallKind::Service, 79, "HostGetObjectList", {Internals::Address(host, head, "list-head")});
    if (head == nullptr) {
      Internals::ProtocolError(host, "HostGetObjectList with a null head address");
      std::int32_t failed = IntResult(host, ServiceSlot::GetObjectList, 0);
      scope.Result(Internals::Int(failed));
      return failed;
    }
    // `Distance` notes here which nodes it was asked about, so the record starts anew with each
    // request for a list.
    host.distanceNodes_.clear();
    void* first = nullptr;
    if (!host.objects_.empty()) {
      HostStandIn::ObjectList list;
      list.number = ++host.listNumber_;
      for (const HostObject& object : host.objects_) {
        // The trailing `()` zeroes the block. That gives the last node a next word of 0, which
        // ends the list, because the linking loop below never writes to that node.
        std::unique_ptr<unsigned char[]> node(new unsigned char[HostStandIn::kNodeBytes]());
        host_abi::OwnPosition position = HostPositionFromDegrees(object.position);
        std::memcpy(node.get() + host_abi::object_node::kLatitudeOffset, &position.latitude, sizeof(double));
        std::memcpy(node.get() + host_abi::object_node::kLongitudeOffset, &position.longitude, sizeof(double));
        list.nodes.push_back(std::move(node));
      }
      // Links are stored as 32-bit words, the form the plug-in reads. For three nodes the loop
      // runs for i = 0 and 1, linking the first to the second and the second to the third; for a
      // single node it does not run. Comparing `i + 1` with the size avoids subtracting from an
      // unsigned value.
      for (std::size_t i = 0; i + 1 < list.nodes.size(); ++i) {
        std::uint32_t next = Internals::Word(list.nodes[i + 1].get());
        std::memcpy(list.nodes[i].get() + host_abi::object_node::kNextOffset, &next, sizeof next);
      }
      // Node names count from 1, so the first node of the second list is `list#2.node#1`.
      for (std::size_t i = 0; i < list.nodes.size(); ++i) {
        host.regions_.push_back({reinterpret_cast<std::uintptr_t>(list.nodes[i].get()), HostStandIn::kNodeBytes,
                                 "list#" + std::to_string(list.number) + ".node#" + std::to_string(i + 1)});
      }
      // The head address has to be taken before `list` is moved into the map. It stays valid
      // afterwards because the move passes on ownership of the node blocks and does not relocate
      // them.
      first = list.nodes.front().get();
      scope.Note("list#" + std::to_string(list.number) + ": " + std::to_string(list.nodes.size()) + " nodes");
      host.lists_[first] = std::move(list);
      ++host.listsHandedOut_;
    } else {
      scope.Note("no objects");
    }
    // Writes the head even when a test injects a failing result, so the list exists and stays in
    // `lists_` whatever the plug-in is told.
    std::memcpy(head, &first, sizeof first);
    std::int32_t result = IntResult(host, ServiceSlot::GetObjectList, 1);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Only the exact head address from `GetObjectList` is accepted; a pointer to a later node is not
  // a key in `lists_` and is reported. A null head, which is what an empty list has, is accepted
  // silently. The natural result is 1 in all these cases.
  static std::int32_t FreeObjectList(HostStandIn& host, void* head) {
    Scope scope(host, CallKind::Service, 102, "HostFreeObjectList", {Internals::Address(host, head, nullptr)});
    if (head != nullptr) {
      auto found = host.lists_.find(head);
      if (found == host.lists_.end()) {
        Internals::ProtocolError(host, "HostFreeObjectList of a list the host did not hand out (or freed already)");
      } else {
        // Removes the named regions while the nodes still exist. Once the blocks are freed their
        // addresses can be used again, and a region left behind would put an old node's name on
        // unrelated memory.
        for (const auto& node : found->second.nodes) {
          auto base = reinterpret_cast<std::uintptr_t>(node.get());
          std::erase_if(host.regions_, [base](const HostStandIn::Region& region) { return region.base == base; });
        }
        host.lists_.erase(found);
      }
    }
    std::int32_t result = IntResult(host, ServiceSlot::FreeObjectList, 1);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Fills the block with a fixed pattern that `GetVehiclePosition` later compares byte for byte.
  // The caller's block must have room for `kOwnVehicleBytes`, as the copy is always that long.
  static std::int32_t GetOwnVehicle(HostStandIn& host, void* vehicle) {
    Scope scope(host, CallKind::Service, 115, "HostGetOwnVehicle", {Internals::Address(host, vehicle, "vehicle")});
    if (vehicle == nullptr) {
      Internals::ProtocolError(host, "HostGetOwnVehicle with a null block");
    } else {
      std::memcpy(vehicle, HostStandIn::kOwnVehiclePattern, host_abi::kOwnVehicleBytes);
    }
    std::int32_t result = IntResult(host, ServiceSlot::GetOwnVehicle, vehicle != nullptr ? 1 : 0);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Expects the block `GetOwnVehicle` filled, unchanged. A differing block is reported, but the
  // position is filled in all the same and the natural result stays 1.
  static std::int32_t GetVehiclePosition(HostStandIn& host, void* vehicle, host_abi::OwnPosition* position) {
    Scope scope(host, CallKind::Service, 118, "HostGetVehiclePosition",
                {Internals::Address(host, vehicle, "vehicle"), Internals::Address(host, position, "position")});
    std::int32_t result = 0;
    if (vehicle == nullptr || position == nullptr) {
      Internals::ProtocolError(host, "HostGetVehiclePosition with a null block or position");
    } else {
      if (std::memcmp(vehicle, HostStandIn::kOwnVehiclePattern, host_abi::kOwnVehicleBytes) != 0) {
        Internals::ProtocolError(host, "HostGetVehiclePosition with a vehicle block HostGetOwnVehicle did not fill");
      }
      // Works on a copy, so putting the marker bytes into `extra` leaves the host's own position
      // as it was.
      host_abi::OwnPosition filled = host.ownPosition_;
      static constexpr unsigned char kExtra[8] = {0x45, 0x58, 0x54, 0x52, 0x41, 0x2D, 0x30, 0x38};  // "EXTRA-08"
      std::memcpy(filled.extra, kExtra, sizeof kExtra);
      std::memcpy(position, &filled, sizeof filled);
      result = 1;
      char note[96];
      // `%.2f` can print hundreds of digits for a huge value; `snprintf` cuts the note to the 95
      // characters that fit.
      std::snprintf(note, sizeof note, "lat %.2f lon %.2f", filled.latitude, filled.longitude);
      scope.Note(note);
    }
    result = IntResult(host, ServiceSlot::GetVehiclePosition, result);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Has no state of its own to work out: the answer is `isActiveResult_`, unless an override for
  // the slot takes its place.
  static std::int32_t IsActive(HostStandIn& host) {
    Scope scope(host, CallKind::Service, 189, "HostIsActive", {});
    std::int32_t result = IntResult(host, ServiceSlot::IsActive, host.isActiveResult_);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Creates the window and, when its class is the one the plug-in registered, calls back into the
  // plug-in before returning. That callback may itself call services such as `HostGetWindowData`.
  // An injected 0 means no window is made and no callback happens; another injected value replaces
  // only the returned reference, while the window keeps its own.
  static std::uint32_t CreateWindow(HostStandIn& host, std::uint32_t classCode, std::int32_t a, std::int32_t b,
                                    std::int32_t width, std::int32_t height, std::int32_t c) {
    Scope scope(host, CallKind::Service, 194, "HostCreateWindow",
                {Internals::Code(classCode), Internals::Int(a), Internals::Int(b), Internals::Int(width),
                 Internals::Int(height), Internals::Int(c)});
    std::int32_t injected = 0;
    bool overridden = Internals::OverriddenInt(host, ServiceSlot::CreateWindow, injected);
    std::uint32_t reference = 0;
    if (!(overridden && injected == 0)) {
      HostWindow& window = host.windows_.emplace_back();
      // Numbers come from the size after the append, so they start at 1 and the first reference is
      // `kFirstWindowReference + 1`. They stay unique only as long as closed windows remain in
      // `windows_`.
      window.number = static_cast<std::int32_t>(host.windows_.size());
      window.reference = HostStandIn::kFirstWindowReference + static_cast<std::uint32_t>(window.number);
      window.classCode = classCode;
      std::int32_t values[5] = {a, b, width, height, c};
      std::memcpy(window.arguments, values, sizeof values);
      window.pluginClass = host.classRegistered_ && classCode == host.registeredClass_;
      std::string name = "window#" + std::to_string(window.number);
      // The regions hold addresses inside the window, and `GetWindowData` hands one of them to the
      // plug-in. `windows_` must therefore be a container that does not move its elements when it
      // grows.
      host.regions_.push_back({reinterpret_cast<std::uintptr_t>(&window.dataWord), sizeof window.dataWord,
                               name + ".data"});
      host.regions_.push_back({reinterpret_cast<std::uintptr_t>(&window.dataSlotWord), sizeof window.dataSlotWord,
                               name + ".slot"});
      reference = window.reference;
      scope.Note(name);
      if (window.pluginClass) {
        // `GetWindowData` answers with this window while the pointer is set. It is cleared after
        // the callback so that later calls go back to searching the open windows.
        host.creating_ = &window;
        host.callWindowDataCreate(host_abi::kWindowKindCode, classCode, &window.dataSlotWord);
        host.creating_ = nullptr;
      }
    }
    if (overridden) {
      reference = static_cast<std::uint32_t>(injected);
    }
    scope.Result(Internals::Code(reference));
    return reference;
  }

  // An unknown reference and a window that is already closed are treated alike: a note in the log
  // and a natural result of 0, not a protocol error. An override comes after the closing, so it
  // does not keep the window open.
  static std::int32_t DestroyWindow(HostStandIn& host, std::uint32_t reference) {
    Scope scope(host, CallKind::Service, 206, "HostDestroyWindow", {Internals::Code(reference)});
    HostWindow* window = Internals::FindWindow(host, reference);
    std::int32_t result = 0;
    if (window != nullptr && window->open) {
      Internals::CloseWindow(host, *window);
      result = 1;
    } else {
      scope.Note("no such open window");
    }
    result = IntResult(host, ServiceSlot::DestroyWindow, result);
    scope.Result(Internals::Int(result));
    return result;
  }

  // Computes the distance between two positions in the host's form, through the test's
  // `distanceFunction_` if there is one and otherwise as a great circle in feet. It also records
  // which list node was asked about, so a test can follow the plug-in's walk through the list.
  static double Distance(HostStandIn& host, host_abi::OwnPosition* own, void* objectPosition) {
    Scope scope(host, CallKind::Service, 214, "HostDistance",
                {Internals::Address(host, own, "position"), Internals::Address(host, objectPosition, "addr#")});
    double result = 0.0;
    if (own == nullptr || objectPosition == nullptr) {
      Internals::ProtocolError(host, "HostDistance with a null position");
    } else {
      host_abi::OwnPosition a{};
      host_abi::OwnPosition b{};
      // Copies just 16 bytes, two doubles for latitude and longitude, since an object node's
      // position need not be a full `OwnPosition`. The remaining fields stay zero from the
      // initialisation above.
      std::memcpy(&a, own, 16);
      std::memcpy(&b, objectPosition, 16);
      if (host.distanceFunction_) {
        result = host.distanceFunction_(a, b);
      } else {
        result = GreatCircleFeet(DegreesFromHostPosition(a.latitude, a.longitude),
                                 DegreesFromHostPosition(b.latitude, b.longitude));
      }
      auto at = reinterpret_cast<const unsigned char*>(objectPosition);
      for (const auto& [first, list] : host.lists_) {
        for (std::size_t i = 0; i < list.nodes.size(); ++i) {
          // Only nodes of the newest list count, recognised by the address of their position
          // field. The index starts at 0, unlike the names in `regions_`: a distance to `node#2`
          // is recorded as 1. A position the plug-in copied elsewhere matches no node and is not
          // recorded.
          if (at == list.nodes[i].get() + host_abi::object_node::kPositionOffset && list.number == host.listNumber_) {
            host.distanceNodes_.push_back(static_cast<std::int32_t>(i));
          }
        }
      }
    }
    // Replaces `result` in place when a test has set a value and leaves it alone otherwise. The
    // node is already recorded by then, so the walk can be followed with injected distances too.
    Internals::OverriddenReal(host, ServiceSlot::Distance, result);
    scope.Result(Internals::Measured(result));
    return result;
  }

  // Returns the time the host holds in `frameTime_`; nothing here advances it, so repeated calls
  // agree until the host or an override changes the value.
  static double FrameTime(HostStandIn& host) {
    Scope scope(host, CallKind::Service, 277, "HostFrameTime", {});
    double result = host.frameTime_;
    Internals::OverriddenReal(host, ServiceSlot::FrameTime, result);
    scope.Result(Internals::Real(result));
    return result;
  }
};

namespace {

// Runs a service body on the active stand-in; a service called with no
// stand-in active, or a body that fails inside the host, yields fallback.
template <typename Result, typename Body>
Result Serve(const char* service, Result fallback, Body body) {
  // Without an active host there is no log to write to, so the message goes to stderr.
  HostStandIn* host = HostStandIn::Active();
  if (host == nullptr) {
    std::fprintf(stderr, "tolvern host stand-in: %s called with no host active\n", service);
    return fallback;
  }
  // The callers are plug-in code on the far side of a plain function call, so an exception must
  // end here. Changes the body made before it threw are not undone.
  try {
    return body(*host);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "tolvern host stand-in: %s failed: %s\n", service, failure.what());
  } catch (...) {
    std::fprintf(stderr, "tolvern host stand-in: %s failed\n", service);
  }
  return fallback;
}

// The functions from here on are what the table points to: plain functions with the plug-in's
// calling convention, since a table word can hold a bare address but no captured state. Capturing
// by reference is fine because `Serve` runs the lambda before it returns.
std::uint32_t* TOLVERN_CALL HostGetWindowData(std::int32_t referenceNumber) {
  return Serve<std::uint32_t*>("HostGetWindowData", nullptr,
                               [&](HostStandIn& h) { return ServiceBodies::GetWindowData(h, referenceNumber); });
}
std::int32_t TOLVERN_CALL HostRegisterWindowClass(std::uint32_t value, std::uint32_t kind, std::uint32_t classCode) {
  return Serve<std::int32_t>("HostRegisterWindowClass", 0, [&](HostStandIn& h) {
    return ServiceBodies::RegisterWindowClass(h, value, kind, classCode);
  });
}
std::int32_t TOLVERN_CALL HostPresentCanvas(Canvas* canvas) {
  return Serve<std::int32_t>("HostPresentCanvas", 0,
                             [&](HostStandIn& h) { return ServiceBodies::PresentCanvas(h, canvas); });
}
std::int32_t TOLVERN_CALL HostLoadFont(char* name) {
  return Serve<std::int32_t>("HostLoadFont", 0, [&](HostStandIn& h) {
    return ServiceBodies::LoadFont(h, name);
  });
}
std::int32_t TOLVERN_CALL HostDrawText(Canvas* canvas, char* fontName, std::int32_t x, std::int32_t y,
                                       std::uint32_t colour, char* text) {
  return Serve<std::int32_t>("HostDrawText", 0, [&](HostStandIn& h) {
    return ServiceBodies::DrawText(h, canvas, fontName, x, y, colour, text);
  });
}
std::int32_t TOLVERN_CALL HostLoadImage(char* name) {
  return Serve<std::int32_t>("HostLoadImage", 0, [&](HostStandIn& h) {
    return ServiceBodies::LoadImage(h, name);
  });
}
std::int32_t TOLVERN_CALL HostDrawImage(Canvas* canvas, char* name, std::int32_t x, std::int32_t y,
                                        std::int32_t flags) {
  return Serve<std::int32_t>("HostDrawImage", 0,
                             [&](HostStandIn& h) { return ServiceBodies::DrawImage(h, canvas, name, x, y, flags); });
}
std::int32_t TOLVERN_CALL HostFreeImage(char* name) {
  return Serve<std::int32_t>("HostFreeImage", 0, [&](HostStandIn& h) {
    return ServiceBodies::FreeImage(h, name);
  });
}
std::int32_t TOLVERN_CALL HostGetObjectList(void** head) {
  return Serve<std::int32_t>("HostGetObjectList", 0,
                             [&](HostStandIn& h) { return ServiceBodies::GetObjectList(h, head); });
}
std::int32_t TOLVERN_CALL HostFreeObjectList(void* head) {
  return Serve<std::int32_t>("HostFreeObjectList", 0,
                             [&](HostStandIn& h) { return ServiceBodies::FreeObjectList(h, head); });
}
std::int32_t TOLVERN_CALL HostGetOwnVehicle(void* vehicle) {
  return Serve<std::int32_t>("HostGetOwnVehicle", 0,
                             [&](HostStandIn& h) { return ServiceBodies::GetOwnVehicle(h, vehicle); });
}
std::int32_t TOLVERN_CALL HostGetVehiclePosition(void* vehicle, host_abi::OwnPosition* position) {
  return Serve<std::int32_t>("HostGetVehiclePosition", 0,
                             [&](HostStandIn& h) { return ServiceBodies::GetVehiclePosition(h, vehicle, position); });
}
std::int32_t TOLVERN_CALL HostIsActive() {
  return Serve<std::int32_t>("HostIsActive", 0, [&](HostStandIn& h) { return ServiceBodies::IsActive(h); });
}
// The fallback of 0 looks to the plug-in just like an injected creation failure.
std::uint32_t TOLVERN_CALL HostCreateWindow(std::uint32_t classCode, std::int32_t a, std::int32_t b,
                                            std::int32_t width, std::int32_t height, std::int32_t c) {
  return Serve<std::uint32_t>("HostCreateWindow", 0, [&](HostStandIn& h) {
    return ServiceBodies::CreateWindow(h, classCode, a, b, width, height, c);
  });
}
std::int32_t TOLVERN_CALL HostDestroyWindow(std::uint32_t window) {
  return Serve<std::int32_t>("HostDestroyWindow", 0,
                             [&](HostStandIn& h) { return ServiceBodies::DestroyWindow(h, window); });
}
double TOLVERN_CALL HostDistance(host_abi::OwnPosition* own, void* objectPosition) {
  return Serve<double>("HostDistance", 0.0,
                       [&](HostStandIn& h) { return ServiceBodies::Distance(h, own, objectPosition); });
}
double TOLVERN_CALL HostFrameTime() {
  return Serve<double>("HostFrameTime", 0.0, [&](HostStandIn& h) { return ServiceBodies::FrameTime(h); });
}
std::int32_t TOLVERN_CALL HostFreeFont(char* name) {
  return Serve<std::int32_t>("HostFreeFont", 0, [&](HostStandIn& h) {
    return ServiceBodies::FreeFont(h, name);
  });
}

// `Fn` is given explicitly by the caller, so a function whose signature or calling convention
// differs from the slot's type fails to compile instead of being called wrongly at run time. The
// slot's numeric value is the index into the table, which is not range-checked.
template <ServiceSlot Slot, typename Fn>
void Put(std::array<std::uint32_t, host_abi::kServiceSlotCount>& table, Fn fn) {
  table[static_cast<std::uint32_t>(Slot)] = FunctionWord(fn);
}

}  // namespace

// Fills in only the slots named below and leaves the other entries as the caller set them. A new
// service needs its body, its plain function and a line here; without the line the plug-in cannot
// reach it through the table.
void HostStandIn::Internals::InstallServices(std::array<std::uint32_t, host_abi::kServiceSlotCount>& table) {
  // Each entry has exactly the type the plug-in calls it through.
  Put<ServiceSlot::GetWindowData, host_abi::GetWindowDataFn>(table, &HostGetWindowData);
  Put<ServiceSlot::RegisterWindowClass, host_abi::RegisterWindowClassFn>(table, &HostRegisterWindowClass);
  Put<ServiceSlot::PresentCanvas, host_abi::PresentCanvasFn>(table, &HostPresentCanvas);
  Put<ServiceSlot::LoadFont, host_abi::LoadFontFn>(table, &HostLoadFont);
  Put<ServiceSlot::DrawText, host_abi::DrawTextFn>(table, &HostDrawText);
  Put<ServiceSlot::LoadImage, host_abi::LoadImageFn>(table, &HostLoadImage);
  Put<ServiceSlot::DrawImage, host_abi::DrawImageFn>(table, &HostDrawImage);
  Put<ServiceSlot::FreeImage, host_abi::FreeImageFn>(table, &HostFreeImage);
  Put<ServiceSlot::GetObjectList, host_abi::GetObjectListFn>(table, &HostGetObjectList);
  Put<ServiceSlot::FreeObjectList, host_abi::FreeObjectListFn>(table, &HostFreeObjectList);
  Put<ServiceSlot::GetOwnVehicle, host_abi::GetOwnVehicleFn>(table, &HostGetOwnVehicle);
  Put<ServiceSlot::GetVehiclePosition, host_abi::GetVehiclePositionFn>(table, &HostGetVehiclePosition);
  Put<ServiceSlot::IsActive, host_abi::IsActiveFn>(table, &HostIsActive);
  Put<ServiceSlot::CreateWindow, host_abi::CreateWindowFn>(table, &HostCreateWindow);
  Put<ServiceSlot::DestroyWindow, host_abi::DestroyWindowFn>(table, &HostDestroyWindow);
  Put<ServiceSlot::Distance, host_abi::DistanceFn>(table, &HostDistance);
  Put<ServiceSlot::FrameTime, host_abi::FrameTimeFn>(table, &HostFrameTime);
  Put<ServiceSlot::FreeFont, host_abi::FreeFontFn>(table, &HostFreeFont);
}

}  // namespace tolvern_host
