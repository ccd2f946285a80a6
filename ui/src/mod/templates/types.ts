// A project template: files whose paths and contents hold the scaffold's {{TOKENS}}.

export interface TemplateFile {
  path: string;
  content: string;
}

export interface ProjectTemplate {
  id: 'fabric-1.21.1' | 'fabric-1.21.10' | 'neoforge-1.21';
  label: string;
  loader: 'Fabric' | 'NeoForge';
  files: readonly TemplateFile[];
}

/** The ".gitignore" every template ships. */
export const GITIGNORE = `# gradle
.gradle/
build/
out/
classes/

# eclipse
*.launch

# idea
.idea/
*.iml
*.ipr
*.iws

# vscode
.settings/
.vscode/
bin/
.classpath
.project

# macos
*.DS_Store

# fabric / neoforge
run/
runs/

# java
hs_err_*.log
replay_*.log
*.hprof
*.jfr
`;
