// Our own Vulkan renderer of ImGui draw lists. The packaged 1.86 Vulkan
// backend binds only the font atlas for every draw command, so page pictures
// could not be shown; here every texture has its own descriptor set, bound
// per draw command.
#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "draw_list_frag.h"
#include "draw_list_vert.h"
#include "platform/log.hpp"
#include <utility>

#include "renderers.hpp"

namespace quill::ui::shell {

namespace log = platform::log;

namespace {

constexpr std::string_view kTarget = "brightfolio::vulkan";
constexpr int kFramesInFlight = 2;

struct VulkanFailure {
  std::string text;
};

void check(VkResult result, const char* what) {
  if (result != VK_SUCCESS) throw VulkanFailure{fmt::format("{} failed (VkResult {})", what, static_cast<int>(result))};
}

struct Buffer {
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkDeviceSize size = 0;
  void* mapped = nullptr;
};

struct Texture {
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
};

struct Frame {
  VkCommandBuffer commands = VK_NULL_HANDLE;
  VkFence done = VK_NULL_HANDLE;
  VkSemaphore acquired = VK_NULL_HANDLE;
  VkSemaphore rendered = VK_NULL_HANDLE;
  Buffer vertices, indices;
  std::vector<Texture*> to_free;  // textures dropped while this frame may still use them
};

class VulkanRenderer final : public WindowRenderer {
 public:
  VulkanRenderer(GLFWwindow* window, std::vector<platform::DisplayDevice> displays)
      : window_(window), displays_(std::move(displays)) {}
  ~VulkanRenderer() override { shutdown(); }

  void start() {
    create_instance();
    check(glfwCreateWindowSurface(instance_, window_, nullptr, &surface_), "creating the window surface");
    choose_device();
    create_device();
    create_sampler_and_layouts();
    create_pipeline();
    create_frames();
    create_swapchain();
    upload_fonts();
  }

  const RendererInfo& info() const override { return info_; }

  void render(ImDrawData* draw_data, const float clear[4]) override {
    try {
      render_frame(draw_data, clear);
    } catch (const VulkanFailure& failure) {
      log::error(kTarget, "drawing a frame: {}", failure.text);
    }
  }

  ImTextureID create_texture(int width, int height, const std::uint8_t* rgba) override {
    try {
      return reinterpret_cast<ImTextureID>(make_texture(width, height, rgba));
    } catch (const VulkanFailure& failure) {
      log::error(kTarget, "creating a {}x{} texture: {}", width, height, failure.text);
      return nullptr;
    }
  }

  void destroy_texture(ImTextureID texture) override {
    if (!texture) return;
    // The last frame submitted may still sample it: it goes once that frame's slot has been waited for.
    frames_[(current_ + kFramesInFlight - 1) % kFramesInFlight].to_free.push_back(reinterpret_cast<Texture*>(texture));
  }

  void request_read_back() override { capture_next_ = true; }
  std::optional<Image> read_back() override { return std::exchange(last_, std::nullopt); }

 private:
  // --- set-up -------------------------------------------------------------

  void create_instance() {
    std::uint32_t count = 0;
    const char** extensions = glfwGetRequiredInstanceExtensions(&count);
    if (!extensions) throw VulkanFailure{"the window system offers no Vulkan surface"};
    std::uint32_t version = VK_API_VERSION_1_0;
    auto enumerate_version =
        reinterpret_cast<PFN_vkEnumerateInstanceVersion>(vkGetInstanceProcAddr(nullptr, "vkEnumerateInstanceVersion"));
    if (enumerate_version) enumerate_version(&version);
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "PDF Quillora";
    app.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo create{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    create.pApplicationInfo = &app;
    create.enabledExtensionCount = count;
    create.ppEnabledExtensionNames = extensions;
    check(vkCreateInstance(&create, nullptr, &instance_), "creating the Vulkan instance");
    info_.renderer_name = fmt::format("Vulkan {}.{}", VK_API_VERSION_MAJOR(version), VK_API_VERSION_MINOR(version));
  }

  // Smaller is better: an adapter that drives a display, the primary one,
  // then integrated before discrete before other, virtual and software.
  int adapter_rank(const VkPhysicalDeviceProperties& properties) const {
    auto listed = std::find_if(displays_.begin(), displays_.end(), [&](const platform::DisplayDevice& d) {
      return d.vendor == properties.vendorID && d.device == properties.deviceID;
    });
    bool in_list = listed != displays_.end();
    bool primary = in_list && listed->primary;
    bool none_primary = std::none_of(displays_.begin(), displays_.end(), [](const auto& d) { return d.primary; });
    int device_class = 3;
    switch (properties.deviceType) {
      case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: device_class = 1; break;
      case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
        device_class = (displays_.size() >= 2 && none_primary && in_list) ? 0 : 2;
        break;
      case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: device_class = 4; break;
      case VK_PHYSICAL_DEVICE_TYPE_CPU: device_class = 5; break;
      default: break;
    }
    return (in_list ? 0 : 100) + (primary ? 0 : 10) + device_class;
  }

  void choose_device() {
    std::uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance_, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance_, &count, devices.data());
    int best_rank = -1;
    for (VkPhysicalDevice device : devices) {
      std::uint32_t family_count = 0;
      vkGetPhysicalDeviceQueueFamilyProperties(device, &family_count, nullptr);
      std::vector<VkQueueFamilyProperties> families(family_count);
      vkGetPhysicalDeviceQueueFamilyProperties(device, &family_count, families.data());
      int family = -1;
      for (std::uint32_t i = 0; i < family_count; ++i) {
        VkBool32 present = VK_FALSE;
        vkGetPhysicalDeviceSurfaceSupportKHR(device, i, surface_, &present);
        if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && present) {
          family = static_cast<int>(i);
          break;
        }
      }
      if (family < 0) continue;
      VkPhysicalDeviceProperties properties;
      vkGetPhysicalDeviceProperties(device, &properties);
      int rank = adapter_rank(properties);
      if (best_rank < 0 || rank < best_rank) {
        best_rank = rank;
        physical_ = device;
        family_ = static_cast<std::uint32_t>(family);
        properties_ = properties;
      }
    }
    if (!physical_) throw VulkanFailure{"no Vulkan graphics adapter can draw to this window"};
    info_.kind = RendererKind::Vulkan;
    info_.adapter_name = properties_.deviceName;
    info_.device_type = static_cast<DeviceType>(std::min<int>(properties_.deviceType, 4));
    info_.backend = "vulkan";
    info_.max_texture_dimension_2d = properties_.limits.maxImageDimension2D;
    vkGetPhysicalDeviceMemoryProperties(physical_, &memory_properties_);
  }

  void create_device() {
    float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueFamilyIndex = family_;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    const char* extensions[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    VkDeviceCreateInfo create{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    create.queueCreateInfoCount = 1;
    create.pQueueCreateInfos = &queue;
    create.enabledExtensionCount = 1;
    create.ppEnabledExtensionNames = extensions;
    check(vkCreateDevice(physical_, &create, nullptr, &device_), "creating the Vulkan device");
    vkGetDeviceQueue(device_, family_, 0, &queue_);
    VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = family_;
    check(vkCreateCommandPool(device_, &pool, nullptr, &command_pool_), "creating the command pool");
  }

  void create_sampler_and_layouts() {
    VkSamplerCreateInfo sampler{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    sampler.magFilter = VK_FILTER_LINEAR;
    sampler.minFilter = VK_FILTER_LINEAR;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.maxLod = 1.0f;
    check(vkCreateSampler(device_, &sampler, nullptr, &sampler_), "creating the sampler");

    VkDescriptorSetLayoutBinding binding{};
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    binding.pImmutableSamplers = &sampler_;
    VkDescriptorSetLayoutCreateInfo layout{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    layout.bindingCount = 1;
    layout.pBindings = &binding;
    check(vkCreateDescriptorSetLayout(device_, &layout, nullptr, &set_layout_), "creating the descriptor layout");

    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 4096};
    VkDescriptorPoolCreateInfo pool{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    pool.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    pool.maxSets = 4096;
    pool.poolSizeCount = 1;
    pool.pPoolSizes = &size;
    check(vkCreateDescriptorPool(device_, &pool, nullptr, &descriptor_pool_), "creating the descriptor pool");

    VkPushConstantRange push{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(float) * 4};
    VkPipelineLayoutCreateInfo pipeline_layout{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    pipeline_layout.setLayoutCount = 1;
    pipeline_layout.pSetLayouts = &set_layout_;
    pipeline_layout.pushConstantRangeCount = 1;
    pipeline_layout.pPushConstantRanges = &push;
    check(vkCreatePipelineLayout(device_, &pipeline_layout, nullptr, &pipeline_layout_), "creating the pipeline layout");
  }

  VkShaderModule shader(const std::uint32_t* code, std::size_t bytes) {
    VkShaderModuleCreateInfo create{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    create.codeSize = bytes;
    create.pCode = code;
    VkShaderModule module = VK_NULL_HANDLE;
    check(vkCreateShaderModule(device_, &create, nullptr, &module), "creating a shader");
    return module;
  }

  void choose_surface_format() {
    std::uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical_, surface_, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical_, surface_, &count, formats.data());
    if (formats.empty()) throw VulkanFailure{"the window surface offers no pixel format"};
    surface_format_ = formats[0];
    // ImGui's colours are meant unconverted, so a linear (UNORM) format.
    for (const auto& f : formats)
      if ((f.format == VK_FORMAT_B8G8R8A8_UNORM || f.format == VK_FORMAT_R8G8B8A8_UNORM) &&
          f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) {
        surface_format_ = f;
        break;
      }
  }

  void create_pipeline() {
    choose_surface_format();
    VkAttachmentDescription color{};
    color.format = surface_format_.format;
    color.samples = VK_SAMPLE_COUNT_1_BIT;
    color.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    color.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    color.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    color.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    color.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &reference;
    VkSubpassDependency dependency{};
    dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
    dependency.dstSubpass = 0;
    dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    VkRenderPassCreateInfo pass{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    pass.attachmentCount = 1;
    pass.pAttachments = &color;
    pass.subpassCount = 1;
    pass.pSubpasses = &subpass;
    pass.dependencyCount = 1;
    pass.pDependencies = &dependency;
    check(vkCreateRenderPass(device_, &pass, nullptr, &render_pass_), "creating the render pass");

    VkShaderModule vert = shader(draw_list_vert_spv, sizeof draw_list_vert_spv);
    VkShaderModule frag = shader(draw_list_frag_spv, sizeof draw_list_frag_spv);
    VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                                 {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vert;
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = frag;
    stages[1].pName = "main";

    VkVertexInputBindingDescription binding{0, sizeof(ImDrawVert), VK_VERTEX_INPUT_RATE_VERTEX};
    VkVertexInputAttributeDescription attributes[3] = {
        {0, 0, VK_FORMAT_R32G32_SFLOAT, static_cast<std::uint32_t>(offsetof(ImDrawVert, pos))},
        {1, 0, VK_FORMAT_R32G32_SFLOAT, static_cast<std::uint32_t>(offsetof(ImDrawVert, uv))},
        {2, 0, VK_FORMAT_R8G8B8A8_UNORM, static_cast<std::uint32_t>(offsetof(ImDrawVert, col))}};
    VkPipelineVertexInputStateCreateInfo vertex_input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertex_input.vertexBindingDescriptionCount = 1;
    vertex_input.pVertexBindingDescriptions = &binding;
    vertex_input.vertexAttributeDescriptionCount = 3;
    vertex_input.pVertexAttributeDescriptions = attributes;
    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState blend{};
    blend.blendEnable = VK_TRUE;
    blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.alphaBlendOp = VK_BLEND_OP_ADD;
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                           VK_COLOR_COMPONENT_A_BIT;
    VkPipelineColorBlendStateCreateInfo blending{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blending.attachmentCount = 1;
    blending.pAttachments = &blend;
    VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamic_states;
    VkGraphicsPipelineCreateInfo create{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    create.stageCount = 2;
    create.pStages = stages;
    create.pVertexInputState = &vertex_input;
    create.pInputAssemblyState = &assembly;
    create.pViewportState = &viewport;
    create.pRasterizationState = &raster;
    create.pMultisampleState = &multisample;
    create.pColorBlendState = &blending;
    create.pDynamicState = &dynamic;
    create.layout = pipeline_layout_;
    create.renderPass = render_pass_;
    VkResult result = vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &create, nullptr, &pipeline_);
    vkDestroyShaderModule(device_, vert, nullptr);
    vkDestroyShaderModule(device_, frag, nullptr);
    check(result, "creating the pipeline");
  }

  void create_frames() {
    for (auto& frame : frames_) {
      VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
      allocate.commandPool = command_pool_;
      allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
      allocate.commandBufferCount = 1;
      check(vkAllocateCommandBuffers(device_, &allocate, &frame.commands), "allocating a command buffer");
      VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
      fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
      check(vkCreateFence(device_, &fence, nullptr, &frame.done), "creating a fence");
      VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
      check(vkCreateSemaphore(device_, &semaphore, nullptr, &frame.acquired), "creating a semaphore");
      check(vkCreateSemaphore(device_, &semaphore, nullptr, &frame.rendered), "creating a semaphore");
    }
  }

  void destroy_swapchain_views() {
    for (auto fb : framebuffers_) vkDestroyFramebuffer(device_, fb, nullptr);
    for (auto view : views_) vkDestroyImageView(device_, view, nullptr);
    framebuffers_.clear();
    views_.clear();
  }

  void create_swapchain() {
    VkSurfaceCapabilitiesKHR caps;
    check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical_, surface_, &caps), "reading the surface");
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    extent_ = caps.currentExtent;
    if (extent_.width == UINT32_MAX) {
      extent_.width = std::clamp<std::uint32_t>(width, caps.minImageExtent.width, caps.maxImageExtent.width);
      extent_.height = std::clamp<std::uint32_t>(height, caps.minImageExtent.height, caps.maxImageExtent.height);
    }
    if (extent_.width == 0 || extent_.height == 0) return;  // minimised: no swapchain until it has a size
    std::uint32_t images = caps.minImageCount + 1;
    if (caps.maxImageCount > 0) images = std::min(images, caps.maxImageCount);
    VkSwapchainCreateInfoKHR create{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    create.surface = surface_;
    create.minImageCount = images;
    create.imageFormat = surface_format_.format;
    create.imageColorSpace = surface_format_.colorSpace;
    create.imageExtent = extent_;
    create.imageArrayLayers = 1;
    can_read_back_ = caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    create.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | (can_read_back_ ? VK_IMAGE_USAGE_TRANSFER_SRC_BIT : 0);
    create.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    create.preTransform = caps.currentTransform;
    create.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    if (!(caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR))
      create.compositeAlpha = static_cast<VkCompositeAlphaFlagBitsKHR>(caps.supportedCompositeAlpha & -caps.supportedCompositeAlpha);
    create.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    create.clipped = VK_TRUE;
    create.oldSwapchain = swapchain_;
    VkSwapchainKHR next = VK_NULL_HANDLE;
    check(vkCreateSwapchainKHR(device_, &create, nullptr, &next), "creating the swapchain");
    destroy_swapchain_views();
    if (swapchain_) vkDestroySwapchainKHR(device_, swapchain_, nullptr);
    swapchain_ = next;

    std::uint32_t count = 0;
    vkGetSwapchainImagesKHR(device_, swapchain_, &count, nullptr);
    images_.resize(count);
    vkGetSwapchainImagesKHR(device_, swapchain_, &count, images_.data());
    for (VkImage image : images_) {
      VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
      view.image = image;
      view.viewType = VK_IMAGE_VIEW_TYPE_2D;
      view.format = surface_format_.format;
      view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
      VkImageView created = VK_NULL_HANDLE;
      check(vkCreateImageView(device_, &view, nullptr, &created), "creating a swapchain view");
      views_.push_back(created);
      VkFramebufferCreateInfo fb{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
      fb.renderPass = render_pass_;
      fb.attachmentCount = 1;
      fb.pAttachments = &created;
      fb.width = extent_.width;
      fb.height = extent_.height;
      fb.layers = 1;
      VkFramebuffer framebuffer = VK_NULL_HANDLE;
      check(vkCreateFramebuffer(device_, &fb, nullptr, &framebuffer), "creating a framebuffer");
      framebuffers_.push_back(framebuffer);
    }
  }

  void recreate_swapchain() {
    vkDeviceWaitIdle(device_);
    create_swapchain();
  }

  // --- memory -------------------------------------------------------------

  std::uint32_t memory_type(std::uint32_t bits, VkMemoryPropertyFlags wanted) {
    for (std::uint32_t i = 0; i < memory_properties_.memoryTypeCount; ++i)
      if ((bits & (1u << i)) && (memory_properties_.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
    throw VulkanFailure{"no suitable memory type"};
  }

  Buffer make_buffer(VkDeviceSize size, VkBufferUsageFlags usage) {
    Buffer buffer;
    VkBufferCreateInfo create{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    create.size = size;
    create.usage = usage;
    create.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    check(vkCreateBuffer(device_, &create, nullptr, &buffer.buffer), "creating a buffer");
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(device_, buffer.buffer, &needs);
    VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocate.allocationSize = needs.size;
    allocate.memoryTypeIndex =
        memory_type(needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    check(vkAllocateMemory(device_, &allocate, nullptr, &buffer.memory), "allocating buffer memory");
    vkBindBufferMemory(device_, buffer.buffer, buffer.memory, 0);
    check(vkMapMemory(device_, buffer.memory, 0, size, 0, &buffer.mapped), "mapping a buffer");
    buffer.size = size;
    return buffer;
  }

  void free_buffer(Buffer& buffer) {
    if (buffer.memory) vkFreeMemory(device_, buffer.memory, nullptr);  // unmaps as well
    if (buffer.buffer) vkDestroyBuffer(device_, buffer.buffer, nullptr);
    buffer = {};
  }

  void ensure_buffer(Buffer& buffer, VkDeviceSize size, VkBufferUsageFlags usage) {
    if (buffer.size >= size) return;
    free_buffer(buffer);
    buffer = make_buffer(std::max<VkDeviceSize>(size, 65536) * 3 / 2, usage);
  }

  template <class Record>
  void run_once(Record record) {
    VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocate.commandPool = command_pool_;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    check(vkAllocateCommandBuffers(device_, &allocate, &commands), "allocating a command buffer");
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    record(commands);
    vkEndCommandBuffer(commands);
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    VkResult result = vkQueueSubmit(queue_, 1, &submit, VK_NULL_HANDLE);
    if (result == VK_SUCCESS) result = vkQueueWaitIdle(queue_);
    vkFreeCommandBuffers(device_, command_pool_, 1, &commands);
    check(result, "uploading a texture");
  }

  Texture* make_texture(int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || static_cast<std::uint32_t>(std::max(width, height)) > info_.max_texture_dimension_2d)
      throw VulkanFailure{"the texture size is out of range"};
    auto texture = std::make_unique<Texture>();
    VkImageCreateInfo image{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    image.imageType = VK_IMAGE_TYPE_2D;
    image.format = VK_FORMAT_R8G8B8A8_UNORM;
    image.extent = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1};
    image.mipLevels = 1;
    image.arrayLayers = 1;
    image.samples = VK_SAMPLE_COUNT_1_BIT;
    image.tiling = VK_IMAGE_TILING_OPTIMAL;
    image.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    image.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    image.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    check(vkCreateImage(device_, &image, nullptr, &texture->image), "creating a texture");
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(device_, texture->image, &needs);
    VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocate.allocationSize = needs.size;
    allocate.memoryTypeIndex = memory_type(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (vkAllocateMemory(device_, &allocate, nullptr, &texture->memory) != VK_SUCCESS) {
      release_texture(texture.get());
      texture.release();
      throw VulkanFailure{"allocating texture memory failed"};
    }
    vkBindImageMemory(device_, texture->image, texture->memory, 0);
    VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view.image = texture->image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = VK_FORMAT_R8G8B8A8_UNORM;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    check(vkCreateImageView(device_, &view, nullptr, &texture->view), "creating a texture view");

    VkDescriptorSetAllocateInfo set{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    set.descriptorPool = descriptor_pool_;
    set.descriptorSetCount = 1;
    set.pSetLayouts = &set_layout_;
    check(vkAllocateDescriptorSets(device_, &set, &texture->set), "allocating a descriptor set");
    VkDescriptorImageInfo image_info{sampler_, texture->view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = texture->set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image_info;
    vkUpdateDescriptorSets(device_, 1, &write, 0, nullptr);

    VkDeviceSize bytes = static_cast<VkDeviceSize>(width) * height * 4;
    Buffer staging = make_buffer(bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    std::memcpy(staging.mapped, rgba, bytes);
    try {
      run_once([&](VkCommandBuffer commands) {
        VkImageMemoryBarrier to_copy{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        to_copy.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        to_copy.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        to_copy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        to_copy.srcQueueFamilyIndex = to_copy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        to_copy.image = texture->image;
        to_copy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                             0, nullptr, 1, &to_copy);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = image.extent;
        vkCmdCopyBufferToImage(commands, staging.buffer, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        VkImageMemoryBarrier to_read = to_copy;
        to_read.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        to_read.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
        to_read.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        to_read.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0,
                             nullptr, 0, nullptr, 1, &to_read);
      });
    } catch (...) {
      free_buffer(staging);
      release_texture(texture.release());
      throw;
    }
    free_buffer(staging);
    return texture.release();
  }

  void release_texture(Texture* texture) {
    if (!texture) return;
    if (texture->set) vkFreeDescriptorSets(device_, descriptor_pool_, 1, &texture->set);
    if (texture->view) vkDestroyImageView(device_, texture->view, nullptr);
    if (texture->image) vkDestroyImage(device_, texture->image, nullptr);
    if (texture->memory) vkFreeMemory(device_, texture->memory, nullptr);
    delete texture;
  }

  void upload_fonts() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    font_ = make_texture(width, height, pixels);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(font_));
  }

  // --- drawing ------------------------------------------------------------

  void render_frame(ImDrawData* draw_data, const float clear[4]) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    // X11 drivers don't always report a resized window as out of date.
    bool resized = static_cast<std::uint32_t>(width) != extent_.width || static_cast<std::uint32_t>(height) != extent_.height;
    if (!swapchain_ || extent_.width == 0 || resized) {
      recreate_swapchain();
      if (!swapchain_ || extent_.width == 0) return;
    }
    Frame& frame = frames_[current_];
    check(vkWaitForFences(device_, 1, &frame.done, VK_TRUE, UINT64_MAX), "waiting for a frame");
    for (Texture* texture : frame.to_free) release_texture(texture);
    frame.to_free.clear();
    finish_read_back(frame);

    std::uint32_t index = 0;
    VkResult acquired = vkAcquireNextImageKHR(device_, swapchain_, UINT64_MAX, frame.acquired, VK_NULL_HANDLE, &index);
    if (acquired == VK_ERROR_OUT_OF_DATE_KHR) {
      recreate_swapchain();
      return;
    }
    if (acquired != VK_SUBOPTIMAL_KHR) check(acquired, "acquiring a swapchain image");
    vkResetFences(device_, 1, &frame.done);

    if (draw_data && draw_data->TotalVtxCount > 0) {
      ensure_buffer(frame.vertices, draw_data->TotalVtxCount * sizeof(ImDrawVert), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
      ensure_buffer(frame.indices, draw_data->TotalIdxCount * sizeof(ImDrawIdx), VK_BUFFER_USAGE_INDEX_BUFFER_BIT);
      auto* vtx = static_cast<ImDrawVert*>(frame.vertices.mapped);
      auto* idx = static_cast<ImDrawIdx*>(frame.indices.mapped);
      for (int n = 0; n < draw_data->CmdListsCount; ++n) {
        const ImDrawList* list = draw_data->CmdLists[n];
        std::memcpy(vtx, list->VtxBuffer.Data, list->VtxBuffer.Size * sizeof(ImDrawVert));
        std::memcpy(idx, list->IdxBuffer.Data, list->IdxBuffer.Size * sizeof(ImDrawIdx));
        vtx += list->VtxBuffer.Size;
        idx += list->IdxBuffer.Size;
      }
    }

    VkCommandBuffer commands = frame.commands;
    vkResetCommandBuffer(commands, 0);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    VkClearValue clear_value{};
    std::memcpy(clear_value.color.float32, clear, sizeof(float) * 4);
    VkRenderPassBeginInfo pass{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    pass.renderPass = render_pass_;
    pass.framebuffer = framebuffers_[index];
    pass.renderArea.extent = extent_;
    pass.clearValueCount = 1;
    pass.pClearValues = &clear_value;
    vkCmdBeginRenderPass(commands, &pass, VK_SUBPASS_CONTENTS_INLINE);
    if (draw_data && draw_data->TotalVtxCount > 0) record_draw_lists(commands, draw_data);
    vkCmdEndRenderPass(commands);
    bool reading_back = capture_next_ && can_read_back_;
    if (reading_back) record_read_back(commands, frame, images_[index]);
    vkEndCommandBuffer(commands);

    VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &frame.acquired;
    submit.pWaitDstStageMask = &wait_stage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &frame.rendered;
    check(vkQueueSubmit(queue_, 1, &submit, frame.done), "submitting a frame");
    if (reading_back) {
      capture_next_ = false;
      pending_read_back_ = &frame;
    }

    VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &frame.rendered;
    present.swapchainCount = 1;
    present.pSwapchains = &swapchain_;
    present.pImageIndices = &index;
    VkResult presented = vkQueuePresentKHR(queue_, &present);
    if (presented == VK_ERROR_OUT_OF_DATE_KHR || presented == VK_SUBOPTIMAL_KHR) recreate_swapchain();
    else check(presented, "presenting a frame");
    if (reading_back) {
      vkWaitForFences(device_, 1, &frame.done, VK_TRUE, UINT64_MAX);
      finish_read_back(frame);
    }
    current_ = (current_ + 1) % kFramesInFlight;
  }

  void record_draw_lists(VkCommandBuffer commands, ImDrawData* draw_data) {
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_);
    Frame& frame = frames_[current_];
    VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commands, 0, 1, &frame.vertices.buffer, &offset);
    vkCmdBindIndexBuffer(commands, frame.indices.buffer, 0,
                         sizeof(ImDrawIdx) == 2 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    VkViewport viewport{0, 0, static_cast<float>(extent_.width), static_cast<float>(extent_.height), 0, 1};
    vkCmdSetViewport(commands, 0, 1, &viewport);
    float transform[4];
    transform[0] = 2.0f / draw_data->DisplaySize.x;
    transform[1] = 2.0f / draw_data->DisplaySize.y;
    transform[2] = -1.0f - draw_data->DisplayPos.x * transform[0];
    transform[3] = -1.0f - draw_data->DisplayPos.y * transform[1];
    vkCmdPushConstants(commands, pipeline_layout_, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof transform, transform);

    const ImVec2 origin = draw_data->DisplayPos;
    const ImVec2 scale = draw_data->FramebufferScale;
    std::uint32_t vertex_base = 0, index_base = 0;
    VkDescriptorSet bound = VK_NULL_HANDLE;
    for (int n = 0; n < draw_data->CmdListsCount; ++n) {
      const ImDrawList* list = draw_data->CmdLists[n];
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback) {
          if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
          continue;
        }
        float x0 = (cmd.ClipRect.x - origin.x) * scale.x, y0 = (cmd.ClipRect.y - origin.y) * scale.y;
        float x1 = (cmd.ClipRect.z - origin.x) * scale.x, y1 = (cmd.ClipRect.w - origin.y) * scale.y;
        x0 = std::max(x0, 0.0f);
        y0 = std::max(y0, 0.0f);
        x1 = std::min(x1, static_cast<float>(extent_.width));
        y1 = std::min(y1, static_cast<float>(extent_.height));
        if (x1 <= x0 || y1 <= y0) continue;
        VkRect2D scissor{{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0)},
                         {static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0)}};
        vkCmdSetScissor(commands, 0, 1, &scissor);
        auto* texture = reinterpret_cast<Texture*>(cmd.TextureId);
        VkDescriptorSet set = texture ? texture->set : font_->set;
        if (set != bound) {
          vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_layout_, 0, 1, &set, 0, nullptr);
          bound = set;
        }
        vkCmdDrawIndexed(commands, cmd.ElemCount, 1, index_base + cmd.IdxOffset,
                         static_cast<std::int32_t>(vertex_base + cmd.VtxOffset), 0);
      }
      vertex_base += list->VtxBuffer.Size;
      index_base += list->IdxBuffer.Size;
    }
  }

  void record_read_back(VkCommandBuffer commands, Frame& frame, VkImage image) {
    VkDeviceSize bytes = static_cast<VkDeviceSize>(extent_.width) * extent_.height * 4;
    if (read_back_buffer_.size < bytes) {
      free_buffer(read_back_buffer_);
      read_back_buffer_ = make_buffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    }
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &barrier);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {extent_.width, extent_.height, 1};
    vkCmdCopyImageToBuffer(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, read_back_buffer_.buffer, 1, &region);
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.dstAccessMask = 0;
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    read_back_extent_ = extent_;
    (void)frame;
  }

  void finish_read_back(Frame& frame) {
    if (pending_read_back_ != &frame) return;
    pending_read_back_ = nullptr;
    Image image{static_cast<int>(read_back_extent_.width), static_cast<int>(read_back_extent_.height), {}};
    std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * 4;
    image.rgba.assign(static_cast<std::uint8_t*>(read_back_buffer_.mapped),
                      static_cast<std::uint8_t*>(read_back_buffer_.mapped) + bytes);
    if (surface_format_.format == VK_FORMAT_B8G8R8A8_UNORM || surface_format_.format == VK_FORMAT_B8G8R8A8_SRGB)
      for (std::size_t i = 0; i < bytes; i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
    last_ = std::move(image);
  }

  void shutdown() {
    if (device_) {
      vkDeviceWaitIdle(device_);
      for (auto& frame : frames_) {
        for (Texture* texture : frame.to_free) release_texture(texture);
        free_buffer(frame.vertices);
        free_buffer(frame.indices);
        if (frame.done) vkDestroyFence(device_, frame.done, nullptr);
        if (frame.acquired) vkDestroySemaphore(device_, frame.acquired, nullptr);
        if (frame.rendered) vkDestroySemaphore(device_, frame.rendered, nullptr);
      }
      free_buffer(read_back_buffer_);
      release_texture(font_);
      destroy_swapchain_views();
      if (swapchain_) vkDestroySwapchainKHR(device_, swapchain_, nullptr);
      if (pipeline_) vkDestroyPipeline(device_, pipeline_, nullptr);
      if (render_pass_) vkDestroyRenderPass(device_, render_pass_, nullptr);
      if (pipeline_layout_) vkDestroyPipelineLayout(device_, pipeline_layout_, nullptr);
      if (descriptor_pool_) vkDestroyDescriptorPool(device_, descriptor_pool_, nullptr);
      if (set_layout_) vkDestroyDescriptorSetLayout(device_, set_layout_, nullptr);
      if (sampler_) vkDestroySampler(device_, sampler_, nullptr);
      if (command_pool_) vkDestroyCommandPool(device_, command_pool_, nullptr);
      vkDestroyDevice(device_, nullptr);
      device_ = VK_NULL_HANDLE;
    }
    if (surface_) vkDestroySurfaceKHR(instance_, surface_, nullptr);
    if (instance_) vkDestroyInstance(instance_, nullptr);
    surface_ = VK_NULL_HANDLE;
    instance_ = VK_NULL_HANDLE;
  }

  GLFWwindow* window_;
  std::vector<platform::DisplayDevice> displays_;
  RendererInfo info_;
  VkInstance instance_ = VK_NULL_HANDLE;
  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  VkPhysicalDeviceProperties properties_{};
  VkPhysicalDeviceMemoryProperties memory_properties_{};
  std::uint32_t family_ = 0;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  VkCommandPool command_pool_ = VK_NULL_HANDLE;
  VkSampler sampler_ = VK_NULL_HANDLE;
  VkDescriptorSetLayout set_layout_ = VK_NULL_HANDLE;
  VkDescriptorPool descriptor_pool_ = VK_NULL_HANDLE;
  VkPipelineLayout pipeline_layout_ = VK_NULL_HANDLE;
  VkRenderPass render_pass_ = VK_NULL_HANDLE;
  VkPipeline pipeline_ = VK_NULL_HANDLE;
  VkSurfaceFormatKHR surface_format_{};
  VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
  VkExtent2D extent_{};
  std::vector<VkImage> images_;
  std::vector<VkImageView> views_;
  std::vector<VkFramebuffer> framebuffers_;
  std::array<Frame, kFramesInFlight> frames_;
  int current_ = 0;
  Texture* font_ = nullptr;
  bool can_read_back_ = false;
  bool capture_next_ = false;
  Frame* pending_read_back_ = nullptr;
  Buffer read_back_buffer_;
  VkExtent2D read_back_extent_{};
  std::optional<Image> last_;
};

}  // namespace

std::expected<std::unique_ptr<WindowRenderer>, std::string> create_vulkan_renderer(
    GLFWwindow* window, const std::vector<platform::DisplayDevice>& displays) {
  auto renderer = std::make_unique<VulkanRenderer>(window, displays);
  try {
    renderer->start();
  } catch (const VulkanFailure& failure) {
    return std::unexpected(failure.text);
  }
  return renderer;
}

}  // namespace quill::ui::shell
