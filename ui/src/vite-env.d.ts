/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly NEXT_PUBLIC_VELKOR_API_CHANNEL?: string;
  readonly NEXT_PUBLIC_VELKOR_API_BASE_URL_STABLE?: string;
  readonly NEXT_PUBLIC_VELKOR_API_BASE_URL_BETA?: string;
  readonly NEXT_PUBLIC_VELKOR_API_BASE_URL_DEV?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
