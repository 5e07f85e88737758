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
// One object per call, bound to the active stand-in.
struct ServiceBodies {
  using Scope = Internals::Scope;
  HostStandIn& host;

  std::int32_t IntResult(ServiceSlot slot, std::int32_t natural) {
    std::int32_t value = natural;
    Internals::OverriddenInt(host, slot, value);
    return value;
  }

  std::uint32_t* GetWindowData(std::int32_t referenceNumber) {
    Scope scope(host, ServiceSlot::GetWindowData, {Internals::Int(referenceNumber)});
    std::uint32_t* word = &host.fallbackWindowData_;
    HostWindow* window = host.creating_;
    if (window == nullptr) {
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
    if (host.referenceNumber_ != 0 && referenceNumber != host.referenceNumber_) {
      Internals::ProtocolError(host, "HostGetWindowData with reference number " + std::to_string(referenceNumber) +
                                         ", not the one DLLInitPrivate received (" +
                                         std::to_string(host.referenceNumber_) + ")");
    }
    scope.Result(Internals::Address(host, word, nullptr));
    return word;
  }

  std::int32_t RegisterWindowClass(std::uint32_t value, std::uint32_t kind,
                                          std::uint32_t classCode) {
    Scope scope(host, ServiceSlot::RegisterWindowClass,
                {Internals::Code(value), Internals::Code(kind), Internals::Code(classCode)});
    if (kind != host_abi::kWindowKindCode) {
      Internals::ProtocolError(host, "HostRegisterWindowClass with a kind code other than 'wind'");
    }
    host.classRegistered_ = true;
    host.registeredClass_ = classCode;
    host.registeredValue_ = value;
    std::int32_t result = IntResult(ServiceSlot::RegisterWindowClass, 1);
    scope.Result(Internals::Int(result));
    return result;
  }

  std::int32_t PresentCanvas(Canvas* canvas) {
    Scope scope(host, ServiceSlot::PresentCanvas, {Internals::Address(host, canvas, "canvas#")});
    if (canvas == nullptr) {
      Internals::ProtocolError(host, "HostPresentCanvas with a null canvas");
    } else {
      PresentedFrame frame;
      frame.frameIndex = host.frameIndex_;
      frame.image = RgbImage(canvas->width, canvas->height);
      if (canvas->pixels != nullptr && canvas->pitch >= canvas->width) {
        for (std::int32_t y = 0; y < frame.image.height; ++y) {
          for (std::int32_t x = 0; x < frame.image.width; ++x) {
            frame.image.set(x, y,
                            canvas->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas->pitch) +
                                           static_cast<std::size_t>(x)]);
          }
        }
      }
      if (host.presentSink_) {
        host.presentSink_(frame);
      }
      if (host.keepFrames_) {
        host.frames_.push_back(std::move(frame));
      }
      scope.Note("frame " + std::to_string(host.frameIndex_));
    }
    std::int32_t result = IntResult(ServiceSlot::PresentCanvas, host.presentResult_);
    scope.Result(Internals::Int(result));
    return result;
  }

  template <typename Resource>
  std::int32_t LoadNamed(ServiceSlot slot, char* name,
                                std::map<std::string, HostStandIn::Loaded<Resource>>& loaded,
                                std::vector<HostStandIn::NamedLoad>& loads, const char* role) {
    const std::string service = host_abi::ServiceName(slot);
    Scope scope(host, slot, {Internals::Text(host, name, role)});
    std::int32_t result = 0;
    std::int32_t injected = 0;
    bool overridden = Internals::OverriddenInt(host, slot, injected);
    if (name == nullptr) {
      Internals::ProtocolError(host, service + " with a null name");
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
    loads.push_back({name, name != nullptr ? std::string(name) : std::string{}, result});
    scope.Result(Internals::Int(result));
    return result;
  }

  template <typename Resource>
  std::int32_t FreeNamed(ServiceSlot slot, char* name,
                                std::map<std::string, HostStandIn::Loaded<Resource>>& loaded,
                                std::vector<HostStandIn::NamedLoad>& frees, const char* role) {
    const std::string service = host_abi::ServiceName(slot);
    Scope scope(host, slot, {Internals::Text(host, name, role)});
    std::int32_t result = 0;
    if (name == nullptr) {
      Internals::ProtocolError(host, service + " with a null name");
    } else {
      auto found = loaded.find(name);
      if (found == loaded.end()) {
        Internals::ProtocolError(host, service + " of \"" + name + "\", which is not loaded");
      } else {
        if (found->second.buffer != name) {
          Internals::ProtocolError(host, service + " of \"" + name +
                                             "\" through another buffer than the load received");
        }
        if (--found->second.count == 0) {
          loaded.erase(found);
        }
        result = 1;
      }
    }
    result = IntResult(slot, result);
    frees.push_back({name, name != nullptr ? std::string(name) : std::string{}, result});
    scope.Result(Internals::Int(result));
    return result;
  }

  std::int32_t LoadFont(char* name) {
    return LoadNamed(ServiceSlot::LoadFont, name, host.fonts_, host.fontLoads_, "font-name");
  }
  std::int32_t FreeFont(char* name) {
    return FreeNamed(ServiceSlot::FreeFont, name, host.fonts_, host.fontFrees_, "font-name");
  }
  std::int32_t LoadImage(char* name) {
    return LoadNamed(ServiceSlot::LoadImage, name, host.images_, host.imageLoads_,
                     "image-name");
  }
  std::int32_t FreeImage(char* name) {
    return FreeNamed(ServiceSlot::FreeImage, name, host.images_, host.imageFrees_,
                     "image-name");
  }

  std::int32_t DrawText(Canvas* canvas, char* fontName, std::int32_t x, std::int32_t y,
                               std::uint32_t colour, char* text) {
    Scope scope(host, ServiceSlot::DrawText,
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
    result = IntResult(ServiceSlot::DrawText, result);
    scope.Result(Internals::Int(result));
    return result;
  }

  std::int32_t DrawImage(Canvas* canvas, char* imageName, std::int32_t x, std::int32_t y,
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
    result = IntResult(ServiceSlot::DrawImage, result);
    scope.Result(Internals::Int(result));
    return result;
  }

  std::int32_t GetObjectList(void** head) {
    Scope scope(host, ServiceSlot::GetObjectList, {Internals::Address(host, head, "list-head")});
    if (head == nullptr) {
      Internals::ProtocolError(host, "HostGetObjectList with a null head address");
      std::int32_t failed = IntResult(ServiceSlot::GetObjectList, 0);
      scope.Result(Internals::Int(failed));
      return failed;
    }
    host.distanceNodes_.clear();
    void* first = nullptr;
    if (!host.objects_.empty()) {
      HostStandIn::ObjectList list;
      list.number = ++host.listNumber_;
      for (const HostObject& object : host.objects_) {
        std::unique_ptr<unsigned char[]> node(new unsigned char[HostStandIn::kNodeBytes]());
        host_abi::OwnPosition position = HostPositionFromDegrees(object.position);
        std::memcpy(node.get() + host_abi::object_node::kLatitudeOffset, &position.latitude, sizeof(double));
        std::memcpy(node.get() + host_abi::object_node::kLongitudeOffset, &position.longitude, sizeof(double));
        list.nodes.push_back(std::move(node));
      }
      for (std::size_t i = 0; i + 1 < list.nodes.size(); ++i) {
        std::uint32_t next = Internals::Word(list.nodes[i + 1].get());
        std::memcpy(list.nodes[i].get() + host_abi::object_node::kNextOffset, &next, sizeof next);
      }
      for (std::size_t i = 0; i < list.nodes.size(); ++i) {
        host.regions_.push_back({reinterpret_cast<std::uintptr_t>(list.nodes[i].get()), HostStandIn::kNodeBytes,
                                 "list#" + std::to_string(list.number) + ".node#" + std::to_string(i + 1)});
      }
      first = list.nodes.front().get();
      scope.Note("list#" + std::to_string(list.number) + ": " + std::to_string(list.nodes.size()) + " nodes");
      host.lists_[first] = std::move(list);
      ++host.listsHandedOut_;
    } else {
      scope.Note("no objects");
    }
    std::memcpy(head, &first, sizeof first);
    std::int32_t result = IntResult(ServiceSlot::GetObjectList, 1);
    scope.Result(Internals::Int(result));
    return result;
  }

  std::int32_t FreeObjectList(void* head) {
    Scope scope(host, ServiceSlot::FreeObjectList, {Internals::Address(host, head, nullptr)});
    if (head != nullptr) {
      auto found = host.lists_.find(head);
      if (found == host.lists_.end()) {
        Internals::ProtocolError(host, "HostFreeObjectList of a list the host did not hand out (or freed already)");
      } else {
        for (const auto& node : found->second.nodes) {
          auto base = reinterpret_cast<std::uintptr_t>(node.get());
          std::erase_if(host.regions_, [base](const HostStandIn::Region& region) { return region.base == base; });
        }
        host.lists_.erase(found);
      }
    }
    std::int32_t result = IntResult(ServiceSlot::FreeObjectList, 1);
    scope.Result(Internals::Int(result));
    return result;
  }

  std::int32_t GetOwnVehicle(void* vehicle) {
    Scope scope(host, ServiceSlot::GetOwnVehicle, {Internals::Address(host, vehicle, "vehicle")});
    if (vehicle == nullptr) {
      Internals::ProtocolError(host, "HostGetOwnVehicle with a null block");
    } else {
      std::memcpy(vehicle, HostStandIn::kOwnVehiclePattern, host_abi::kOwnVehicleBytes);
    }
    std::int32_t result = IntResult(ServiceSlot::GetOwnVehicle, vehicle != nullptr ? 1 : 0);
    scope.Result(Internals::Int(result));
    return result;
  }

  std::int32_t GetVehiclePosition(void* vehicle, host_abi::OwnPosition* position) {
    Scope scope(host, ServiceSlot::GetVehiclePosition,
                {Internals::Address(host, vehicle, "vehicle"), Internals::Address(host, position, "position")});
    std::int32_t result = 0;
    if (vehicle == nullptr || position == nullptr) {
      Internals::ProtocolError(host, "HostGetVehiclePosition with a null block or position");
    } else {
      if (std::memcmp(vehicle, HostStandIn::kOwnVehiclePattern, host_abi::kOwnVehicleBytes) != 0) {
        Internals::ProtocolError(host, "HostGetVehiclePosition with a vehicle block HostGetOwnVehicle did not fill");
      }
      host_abi::OwnPosition filled = host.ownPosition_;
      static constexpr unsigned char kExtra[8] = {0x45, 0x58, 0x54, 0x52, 0x41, 0x2D, 0x30, 0x38};  // "EXTRA-08"
      std::memcpy(filled.extra, kExtra, sizeof kExtra);
      std::memcpy(position, &filled, sizeof filled);
      result = 1;
      char note[96];
      std::snprintf(note, sizeof note, "lat %.2f lon %.2f", filled.latitude, filled.longitude);
      scope.Note(note);
    }
    result = IntResult(ServiceSlot::GetVehiclePosition, result);
    scope.Result(Internals::Int(result));
    return result;
  }

  std::int32_t IsActive() {
    Scope scope(host, ServiceSlot::IsActive, {});
    std::int32_t result = IntResult(ServiceSlot::IsActive, host.isActiveResult_);
    scope.Result(Internals::Int(result));
    return result;
  }

  std::uint32_t CreateWindow(std::uint32_t classCode, std::int32_t a, std::int32_t b,
                                    std::int32_t width, std::int32_t height, std::int32_t c) {
    Scope scope(host, ServiceSlot::CreateWindow,
                {Internals::Code(classCode), Internals::Int(a), Internals::Int(b), Internals::Int(width),
                 Internals::Int(height), Internals::Int(c)});
    std::int32_t injected = 0;
    bool overridden = Internals::OverriddenInt(host, ServiceSlot::CreateWindow, injected);
    std::uint32_t reference = 0;
    if (!(overridden && injected == 0)) {
      HostWindow& window = host.windows_.emplace_back();
      window.number = static_cast<std::int32_t>(host.windows_.size());
      window.reference = HostStandIn::kFirstWindowReference + static_cast<std::uint32_t>(window.number);
      window.classCode = classCode;
      std::int32_t values[5] = {a, b, width, height, c};
      std::memcpy(window.arguments, values, sizeof values);
      window.pluginClass = host.classRegistered_ && classCode == host.registeredClass_;
      std::string name = "window#" + std::to_string(window.number);
      host.regions_.push_back({reinterpret_cast<std::uintptr_t>(&window.dataWord), sizeof window.dataWord,
                               name + ".data"});
      host.regions_.push_back({reinterpret_cast<std::uintptr_t>(&window.dataSlotWord), sizeof window.dataSlotWord,
                               name + ".slot"});
      reference = window.reference;
      scope.Note(name);
      if (window.pluginClass) {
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

  std::int32_t DestroyWindow(std::uint32_t reference) {
    Scope scope(host, ServiceSlot::DestroyWindow, {Internals::Code(reference)});
    HostWindow* window = Internals::FindWindow(host, reference);
    std::int32_t result = 0;
    if (window != nullptr && window->open) {
      Internals::CloseWindow(host, *window);
      result = 1;
    } else {
      scope.Note("no such open window");
    }
    result = IntResult(ServiceSlot::DestroyWindow, result);
    scope.Result(Internals::Int(result));
    return result;
  }

  double Distance(host_abi::OwnPosition* own, void* objectPosition) {
    Scope scope(host, ServiceSlot::Distance,
                {Internals::Address(host, own, "position"), Internals::Address(host, objectPosition, "addr#")});
    double result = 0.0;
    if (own == nullptr || objectPosition == nullptr) {
      Internals::ProtocolError(host, "HostDistance with a null position");
    } else {
      host_abi::OwnPosition a{};
      host_abi::OwnPosition b{};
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
          if (at == list.nodes[i].get() + host_abi::object_node::kPositionOffset && list.number == host.listNumber_) {
            host.distanceNodes_.push_back(static_cast<std::int32_t>(i));
          }
        }
      }
    }
    Internals::OverriddenReal(host, ServiceSlot::Distance, result);
    scope.Result(Internals::Measured(result));
    return result;
  }

  double FrameTime() {
    Scope scope(host, ServiceSlot::FrameTime, {});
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
Result Serve(ServiceSlot slot, Body body) {
  const char* service = host_abi::ServiceName(slot);
  const Result fallback{};
  HostStandIn* host = HostStandIn::Active();
  if (host == nullptr) {
    std::fprintf(stderr, "tolvern host stand-in: %s called with no host active\n", service);
    return fallback;
  }
  try {
    return body(*host);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "tolvern host stand-in: %s failed: %s\n", service, failure.what());
  } catch (...) {
    std::fprintf(stderr, "tolvern host stand-in: %s failed\n", service);
  }
  return fallback;
}

// The table entries: each has exactly the type, and logs exactly the name,
// that the service list gives its slot.
#define TOLVERN_STAND_IN_SERVICE(Name, SlotNumber, Result, Parameters, Arguments)                           \
  Result TOLVERN_CALL Host##Name Parameters {                                                            \
    return Serve<Result>(ServiceSlot::Name, [&](HostStandIn& host) { return ServiceBodies{host}.Name Arguments; }); \
  }
TOLVERN_HOST_SERVICES(TOLVERN_STAND_IN_SERVICE)
#undef TOLVERN_STAND_IN_SERVICE

}  // namespace

void HostStandIn::Internals::InstallServices(std::array<std::uint32_t, host_abi::kServiceSlotCount>& table) {
#define TOLVERN_INSTALL_SERVICE(Name, SlotNumber, Result, Parameters, Arguments) \
  table[static_cast<std::uint32_t>(ServiceSlot::Name)] = FunctionWord<host_abi::Name##Fn>(&Host##Name);
  TOLVERN_HOST_SERVICES(TOLVERN_INSTALL_SERVICE)
#undef TOLVERN_INSTALL_SERVICE
}

}  // namespace tolvern_host
